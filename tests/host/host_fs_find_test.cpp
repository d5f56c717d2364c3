// Find First / Find Next on real directories, as tova's scan uses them.
#include <fcntl.h>

#include <cstring>
#include <map>
#include <set>

#include "dos/dos.h"
#include "host/host_fs_fixture.h"
#include "host_fs/drives.h"
#include "host_fs/for_tests.h"
#include "host_fs/identity.h"
#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "host_fs/search.h"
#include "host_fs/stamps.h"
#include "naming/names.h"

namespace {

constexpr uint8_t TOVA_MASK = 0x1E;

struct found {
    std::string name;
    uint8_t attr = 0xFF;
    uint64_t size = 0;
};

class find_files : public host_fs_dir {
protected:
    std::vector<found> find_all(const std::string& pattern, uint8_t mask = TOVA_MASK) {
        std::vector<found> out;
        dos_set_dta(&buffer);
        int r = dos_find_first(pattern.c_str(), mask);
        while (r == 0) {
            EXPECT_LT(std::strlen(buffer.name), sizeof buffer.name);
            out.push_back(
                found{buffer.name, buffer.attr, (static_cast<uint64_t>(buffer.size_high) << 32) | buffer.size});
            r = dos_find_next();
        }
        return out;
    }

    std::set<std::string> names(const std::string& pattern, uint8_t mask = TOVA_MASK) {
        std::set<std::string> out;
        for (const found& f : find_all(pattern, mask)) EXPECT_TRUE(out.insert(f.name).second) << f.name;
        return out;
    }

    void make_sample() {
        touch("ABC.TXT", "abc");
        touch("AXC.C");
        touch("main.c");
        touch("Makefile");
        touch("readme.txt");
        touch(".hidden");
        make_dir("sub");
        touch("sub/inner.c");
        touch("sub/notes.doc");
    }

    dos_find_buffer buffer{};
};

TEST_F(find_files, patterns_select_as_on_dos) {
    make_sample();
    std::string hidden = host_fs::dos_name_of(root, ".hidden");
    using set = std::set<std::string>;
    struct row {
        std::string pattern;
        set expected;
    };
    const row rows[] = {
        {"D:\\*.*", {"ABC.TXT", "AXC.C", "MAIN.C", "MAKEFILE", "README.TXT", hidden, "SUB"}},
        {"D:*", {"MAKEFILE", hidden, "SUB"}},
        {"D:*.C", {"AXC.C", "MAIN.C"}},
        {"D:A?C.*", {"ABC.TXT", "AXC.C"}},
        {"d:*.c", {"AXC.C", "MAIN.C"}},
        {"D:*.C   ", {"AXC.C", "MAIN.C"}},
        {"D:readme.TXT", {"README.TXT"}},
        {"D:\\SUB\\*.C", {"INNER.C"}},
        {"D:SUB\\*.*", {".", "..", "INNER.C", "NOTES.DOC"}},
        {"D:\\SUB\\..\\M*.*", {"MAIN.C", "MAKEFILE"}},
        {"D:\\*.XYZ", {}},
        {"D:\\NOPE\\*.*", {}},
        {"D:\\SUB\\INNER.C\\*.*", {}},
        {"Q:\\*.*", {}},
        {"D:\\SUB\\", {}},
    };
    for (const row& r : rows) EXPECT_EQ(names(r.pattern), r.expected) << r.pattern;
}

TEST_F(find_files, hidden_system_and_directories_only_when_asked) {
    make_sample();
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    std::string hidden = host_fs::dos_name_of(root, ".hidden");
    using set = std::set<std::string>;
    EXPECT_EQ(names("D:\\*.*", 0), (set{"ABC.TXT", "AXC.C", "MAIN.C", "MAKEFILE", "README.TXT"}));
    EXPECT_EQ(names("D:\\*.*", ATTR_DIRECTORY), (set{"ABC.TXT", "AXC.C", "MAIN.C", "MAKEFILE", "README.TXT", "SUB"}));
    EXPECT_EQ(names("D:\\*", ATTR_HIDDEN), (set{"MAKEFILE", hidden}));
    EXPECT_EQ(names("D:\\*", ATTR_SYSTEM), (set{"MAKEFILE", "PIPE"}));
    std::map<std::string, found> all;
    for (const found& f : find_all("D:\\*.*")) all[f.name] = f;
    EXPECT_EQ(all["SUB"].attr, ATTR_DIRECTORY);
    EXPECT_EQ(all[hidden].attr, ATTR_HIDDEN | ATTR_ARCHIVE);
    EXPECT_EQ(all["PIPE"].attr, ATTR_SYSTEM | ATTR_ARCHIVE);
    EXPECT_EQ(all["ABC.TXT"].attr, ATTR_ARCHIVE);
    EXPECT_EQ(all["ABC.TXT"].size, 3u);
}

TEST_F(find_files, a_subdirectory_gives_dot_entries_first_a_root_none) {
    make_sample();
    std::vector<found> sub = find_all("D:\\SUB\\*.*");
    ASSERT_EQ(sub.size(), 4u);
    EXPECT_EQ(sub[0].name, ".");
    EXPECT_EQ(sub[0].attr, ATTR_DIRECTORY);
    EXPECT_EQ(sub[1].name, "..");
    EXPECT_EQ(sub[1].attr, ATTR_DIRECTORY);
    for (const found& f : find_all("D:\\*.*")) {
        EXPECT_NE(f.name, ".");
        EXPECT_NE(f.name, "..");
    }
}

TEST_F(find_files, entries_come_in_host_order) {
    for (int i = 0; i < 300; ++i) touch("file " + std::to_string(i) + ".txt");
    for (int i = 0; i < 50; ++i) touch("f" + std::to_string(i));
    std::vector<std::string> expected;
    for (const auto& e : host_fs::list_directory(root, true)) expected.push_back(e.dos_name);
    std::vector<std::string> got;
    for (const found& f : find_all("D:\\*.*")) got.push_back(f.name);
    EXPECT_EQ(got, expected);
}

TEST_F(find_files, sizes_beyond_4_gib_are_carried_whole) {
    const uint64_t size = (5ULL << 30) + 12345;
    int fd = open(path("big.img").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
    std::vector<found> all = find_all("D:\\BIG.IMG");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].size, size);
    EXPECT_EQ(buffer.size, static_cast<uint32_t>(size));
    EXPECT_EQ(buffer.size_high, 1u);
}

TEST_F(find_files, the_volume_label_comes_first_in_the_root) {
    touch("a.txt");
    make_dir("sub");
    struct row {
        std::string label;
        std::string entry;
    };
    for (const row& r : {row{"BACKUP", "BACKUP"}, row{"MyLongLabel", "MYLONGLA.BEL"}, row{"DISK 2", "DISK 2"}}) {
        map_drives("D=" + root + "=" + r.label);
        std::vector<found> all = find_all("D:\\*.*");
        ASSERT_EQ(all.size(), 3u) << r.label;
        EXPECT_EQ(all[0].name, r.entry);
        EXPECT_EQ(all[0].attr, ATTR_VOLUME);
        EXPECT_EQ(all[1].name == "A.TXT" || all[2].name == "A.TXT", true);
    }
    // Not without the bit, not where the pattern misses it, not below the root.
    map_drives("D=" + root + "=BACKUP");
    EXPECT_EQ(names("D:\\*.*", ATTR_DIRECTORY), (std::set<std::string>{"A.TXT", "SUB"}));
    EXPECT_EQ(names("D:\\*.TXT"), (std::set<std::string>{"A.TXT"}));
    EXPECT_EQ(names("D:\\SUB\\*.*").count("BACKUP"), 0u);
    // The bit alone asks for the label only.
    EXPECT_EQ(names("D:\\*.*", ATTR_VOLUME), (std::set<std::string>{"BACKUP"}));
    // A drive without a label gives no label entry.
    map_drives("D=" + root);
    EXPECT_EQ(names("D:\\*.*"), (std::set<std::string>{"A.TXT", "SUB"}));
}

TEST_F(find_files, find_next_ends_and_stays_ended) {
    touch("only.txt");
    dos_set_dta(&buffer);
    ASSERT_EQ(dos_find_first("D:\\*.*", TOVA_MASK), 0);
    EXPECT_STREQ(buffer.name, "ONLY.TXT");
    EXPECT_NE(dos_find_next(), 0);
    EXPECT_NE(dos_find_next(), 0);
    EXPECT_NE(dos_find_first("D:\\NONE.*", TOVA_MASK), 0);
    EXPECT_NE(dos_find_next(), 0);
}

TEST_F(find_files, a_buffer_of_an_older_search_finds_no_more) {
    touch("one.txt");
    touch("two.txt");
    dos_find_buffer older{};
    dos_set_dta(&older);
    ASSERT_EQ(dos_find_first("D:\\*.TXT", TOVA_MASK), 0);
    dos_set_dta(&buffer);
    ASSERT_EQ(dos_find_first("D:\\ONE.TXT", TOVA_MASK), 0);
    dos_set_dta(&older);
    EXPECT_NE(dos_find_next(), 0);
}

TEST_F(find_files, relative_patterns_use_the_drives_current_directory) {
    make_sample();
    ASSERT_TRUE(host_fs::set_default_drive(DRIVE_D));
    ASSERT_EQ(dos_change_dir("\\SUB"), 0);
    EXPECT_EQ(names("*.C"), (std::set<std::string>{"INNER.C"}));
    EXPECT_EQ(names("..\\*.C"), (std::set<std::string>{"AXC.C", "MAIN.C"}));
    EXPECT_EQ(names("D:*.DOC"), (std::set<std::string>{"NOTES.DOC"}));
}

// What a whole search hands back, in order.
std::vector<host_fs::search_entry> search_all(const std::string& pattern, uint8_t mask, host_fs::search_pins pins,
                                              host_fs::search_status* status = nullptr) {
    std::vector<host_fs::search_entry> out;
    host_fs::search search;
    host_fs::search_entry entry;
    const host_fs::search_status first = search.first(pattern, mask, pins, &entry);
    if (status != nullptr) *status = first;
    for (bool more = first == host_fs::search_status::found; more; more = search.next(&entry)) out.push_back(entry);
    EXPECT_FALSE(search.next(&entry)) << pattern << ": a search that ended stays ended";
    return out;
}

TEST_F(find_files, a_search_hands_back_each_entry_with_its_details) {
    make_sample();
    ASSERT_EQ(chmod(path("main.c").c_str(), 0444), 0);
    std::map<std::string, host_fs::search_entry> all;
    for (host_fs::search_entry& e : search_all("D:\\*.*", TOVA_MASK, host_fs::search_pins::kept)) {
        all[e.dos_name] = e;
    }
    const std::string hidden = host_fs::dos_name_of(root, ".hidden");
    struct row {
        std::string dos_name;
        std::string host_name;
        uint8_t attr;
        uint64_t size;
    };
    const row rows[] = {
        {"ABC.TXT", "ABC.TXT", ATTR_ARCHIVE, 3},
        {"MAIN.C", "main.c", ATTR_ARCHIVE | ATTR_READ_ONLY, 0},
        {hidden, ".hidden", ATTR_ARCHIVE | ATTR_HIDDEN, 0},
        {"SUB", "sub", ATTR_DIRECTORY, 0},
    };
    ASSERT_EQ(all.size(), 7u);
    for (const row& r : rows) {
        ASSERT_EQ(all.count(r.dos_name), 1u) << r.dos_name;
        const host_fs::search_entry& e = all[r.dos_name];
        EXPECT_EQ(e.host_name, r.host_name);
        EXPECT_EQ(e.host_path, path(r.host_name));
        EXPECT_EQ(e.info.attr, r.attr) << r.dos_name;
        EXPECT_EQ(e.info.size, r.size) << r.dos_name;
        host_fs::file_identity id;
        ASSERT_TRUE(host_fs::entry_identity(path(r.host_name), &id));
        EXPECT_EQ(e.info.identity, id) << r.dos_name;
        struct stat st;
        ASSERT_EQ(stat(path(r.host_name).c_str(), &st), 0);
        uint16_t date = 0;
        uint16_t time = 0;
        host_fs::stamp_from_time(st.st_mtime, &date, &time);
        EXPECT_EQ(e.info.date, date) << r.dos_name;
        EXPECT_EQ(e.info.time, time) << r.dos_name;
    }
}

TEST_F(find_files, a_search_tells_a_path_it_cannot_read_from_a_search_that_finds_nothing) {
    make_sample();
    using status = host_fs::search_status;
    struct row {
        const char* pattern;
        status expected;
    };
    const row rows[] = {
        {"D:\\*.C", status::found},          {"D:\\*.XYZ", status::no_more},
        {"D:\\SUB\\", status::no_more},      {"D:\\NOPE\\*.*", status::path_not_found},
        {"Q:\\*.*", status::path_not_found}, {"D:\\A.B.C", status::path_not_found},
    };
    for (const row& r : rows) {
        status got = status::found;
        const size_t count = search_all(r.pattern, TOVA_MASK, host_fs::search_pins::kept, &got).size();
        EXPECT_EQ(got, r.expected) << r.pattern;
        EXPECT_EQ(count != 0, r.expected == status::found) << r.pattern;
    }
}

TEST_F(find_files, only_a_listing_replaces_the_pins) {
    touch("one.txt");
    touch("two.txt");
    make_dir("sub");
    touch("sub/three.txt");
    const auto pinned = [](const std::string& dos_name) {
        return host_fs::pins_for_child().find(":" + dos_name + ":") != std::string::npos;
    };
    ASSERT_EQ(search_all("D:\\*.TXT", TOVA_MASK, host_fs::search_pins::listing).size(), 2u);
    const std::string listed = host_fs::pins_for_child();
    EXPECT_TRUE(pinned("ONE.TXT"));
    EXPECT_TRUE(pinned("TWO.TXT"));
    // The interpreter's search leaves the pins; a search of one name keeps
    // them and pins what it found beside them (a command started on what
    // it showed acts on that file or on none).
    ASSERT_EQ(search_all("D:\\SUB\\*.*", TOVA_MASK, host_fs::search_pins::kept).size(), 3u);
    EXPECT_EQ(host_fs::pins_for_child(), listed);
    ASSERT_EQ(search_all("D:\\SUB\\THREE.TXT", TOVA_MASK, host_fs::search_pins::listing).size(), 1u);
    EXPECT_TRUE(pinned("ONE.TXT"));
    EXPECT_TRUE(pinned("TWO.TXT"));
    EXPECT_TRUE(pinned("THREE.TXT"));
    // The interpreter's search of one name pins nothing.
    const std::string with_found = host_fs::pins_for_child();
    ASSERT_EQ(search_all("D:\\TWO.TXT", TOVA_MASK, host_fs::search_pins::kept).size(), 1u);
    EXPECT_EQ(host_fs::pins_for_child(), with_found);
    // A new listing replaces them, its dot entries pinned to nothing.
    ASSERT_EQ(search_all("D:\\SUB\\*.*", TOVA_MASK, host_fs::search_pins::listing).size(), 3u);
    EXPECT_FALSE(pinned("ONE.TXT"));
    EXPECT_TRUE(pinned("THREE.TXT"));
    EXPECT_FALSE(pinned(".."));
}

}  // namespace

namespace {

// What the screen gets for a listed name: the host name, or "" for none.
std::string host_name_of(const std::string& listed, size_t capacity = 80, int columns = 79) {
    char text[256];
    std::memset(text, 'X', sizeof text);
    const size_t length = dos_host_name(listed.c_str(), text, capacity, columns);
    if (length == 0) return "";
    EXPECT_EQ(text[length], '\0');
    return std::string(text, length);
}

}  // namespace

// What Find Next would still give, counted: the same number, for every
// pattern and mask, after any number of entries found, with the label not
// counted and the search over afterwards.
TEST_F(find_files, counting_the_rest_gives_what_find_next_would) {
    make_sample();
    for (int i = 0; i < 300; ++i) touch("file" + std::to_string(i) + ".dat");
    touch("a long name.dat");
    make_dir("sub/deeper");
    const struct {
        std::string pattern;
        uint8_t mask;
    } cases[] = {{"D:*.*", TOVA_MASK}, {"D:*.DAT", TOVA_MASK},    {"D:FILE1*.*", TOVA_MASK},
                 {"D:*.*", 0},         {"D:SUB\\*.*", TOVA_MASK}, {"D:SUB\\*.*", 0},
                 {"D:*.C", TOVA_MASK}, {"D:NONE*.*", TOVA_MASK}};
    for (const auto& c : cases) {
        const size_t all = find_all(c.pattern, c.mask).size();
        for (size_t taken : {size_t{1}, size_t{2}, size_t{99}}) {
            dos_set_dta(&buffer);
            size_t found = dos_find_first(c.pattern.c_str(), c.mask) == 0 ? 1 : 0;
            while (found > 0 && found < taken && dos_find_next() == 0) ++found;
            const uint32_t rest = found > 0 ? dos_find_count_rest() : 0;
            EXPECT_EQ(found + rest, all) << c.pattern << " mask " << int{c.mask} << " after " << taken;
            EXPECT_NE(dos_find_next(), 0) << "the search goes on after the count: " << c.pattern;
        }
    }
    EXPECT_GT(find_all("D:*.*").size(), 300u);
    // The label comes first and is no entry: the rest after it is the rest.
    map_drives("D=" + root + "=DATA");
    const size_t with_label = find_all("D:*.*").size();
    dos_set_dta(&buffer);
    ASSERT_EQ(dos_find_first("D:*.*", TOVA_MASK), 0);
    ASSERT_NE(buffer.attr & ATTR_VOLUME, 0);
    EXPECT_EQ(1 + dos_find_count_rest(), with_label);
}

// The host names of what a listing found: only for names that are not the
// host name's own, only for the folder listed, as the terminal may show it.
TEST_F(find_files, a_listed_alias_gives_its_host_name_a_natural_name_none) {
    make_sample();
    touch("invoice-2026-11.csv");
    touch("CMakeLists.txt");
    touch("bell\a.txt");
    touch("README.TXT");
    const std::string invoice = host_fs::dos_name_of(root, "invoice-2026-11.csv");
    const std::string cmake = host_fs::dos_name_of(root, "CMakeLists.txt");
    const std::string bell = host_fs::dos_name_of(root, "bell\a.txt");
    // Two entries that upper-case alike: one keeps the name, the other an alias.
    const std::string lower_readme = host_fs::dos_name_of(root, "readme.txt");
    ASSERT_NE(lower_readme, "README.TXT");
    EXPECT_EQ(names("D:*.*").count(invoice), 1u);
    EXPECT_EQ(host_name_of("D:" + invoice), "invoice-2026-11.csv");
    EXPECT_EQ(host_name_of("d:" + host_fs::lower_text(cmake)), "CMakeLists.txt");
    EXPECT_EQ(host_name_of("D:" + bell), "bell?.txt");
    EXPECT_EQ(host_name_of("D:" + lower_readme), "readme.txt");
    EXPECT_EQ(host_name_of("D:README.TXT"), "");
    EXPECT_EQ(host_name_of("D:MAKEFILE"), "");
    EXPECT_EQ(host_name_of("D:" + host_fs::dos_name_of(root, ".hidden")), ".hidden");
    // Too long, a name gives up its middle, so that its start and its end
    // (with the extension) both show; with no room for the dots and a
    // character each side, its start alone.
    EXPECT_EQ(host_name_of("D:" + invoice, 6, 79), "i...v");
    EXPECT_EQ(host_name_of("D:" + invoice, 80, 12), "invo...1.csv");
    EXPECT_EQ(host_name_of("D:" + invoice, 80, 4), "invo");
    // Another folder's entry of the same name is not the one listed.
    EXPECT_EQ(host_name_of("D:\\SUB\\" + invoice), "");
    EXPECT_EQ(host_name_of(invoice), "");
    EXPECT_EQ(names("D:SUB\\*.*").size(), 4u);
    EXPECT_EQ(host_name_of("D:" + invoice), "");
    EXPECT_EQ(host_name_of("D:SUB\\.."), "");
    EXPECT_EQ(host_name_of("D:sub/."), "");
}

// A listing's order: "." and "..", the directories, then the other
// entries, each group by host name with the letters folded, then bytewise;
// so the first 99 of a large folder are its first names, whatever order
// the folder keeps them in.
TEST_F(find_files, lists_directories_first_then_by_host_name_with_letters_folded) {
    for (const char* name : {"b.txt", "A.txt", "_under.txt", "README.TXT", "readme.txt", "Zeta", "a.c", "10.txt"})
        touch(name);
    make_dir("zdir");
    make_dir("Bdir");
    ASSERT_EQ(symlink("zdir", path("link_to_dir").c_str()), 0);
    ASSERT_EQ(symlink("b.txt", path("link_to_file").c_str()), 0);
    make_dir("zdir/inner");
    touch("zdir/m.txt");
    touch("zdir/K.txt");
    std::vector<std::string> hosts;
    for (const found& f : find_all("D:\\*.*")) hosts.push_back(f.name);
    const std::vector<std::string> expected = {
        "BDIR",       host_fs::dos_name_of(root, "link_to_dir"),
        "ZDIR",       "10.TXT",
        "A.C",        "A.TXT",
        "B.TXT",      host_fs::dos_name_of(root, "link_to_file"),
        "README.TXT", host_fs::dos_name_of(root, "readme.txt"),
        "ZETA",       "_UNDER.TXT",
    };
    EXPECT_EQ(hosts, expected);
    std::vector<std::string> sub;
    for (const found& f : find_all("D:\\ZDIR\\*.*")) sub.push_back(f.name);
    EXPECT_EQ(sub, (std::vector<std::string>{".", "..", "INNER", "K.TXT", "M.TXT"}));
}

TEST_F(find_files, the_first_99_of_a_large_folder_are_its_first_names) {
    // Made in an order of their own, so that the folder's order is not theirs.
    for (int i = 150; i >= 1; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "file%03d", (i * 37) % 150 + 1);
        touch(name);
    }
    make_dir("zz folder listed after the files");
    const std::string folder = host_fs::dos_name_of(root, "zz folder listed after the files");
    std::vector<std::string> first;
    dos_set_dta(&buffer);
    for (int r = dos_find_first("D:\\*.*", TOVA_MASK); r == 0 && first.size() < 99; r = dos_find_next())
        first.push_back(buffer.name);
    ASSERT_EQ(first.size(), 99u);
    EXPECT_EQ(first[0], folder);
    for (int i = 1; i < 99; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "FILE%03d", i);
        EXPECT_EQ(first[static_cast<size_t>(i)], name);
    }
    // A pattern that picks some of them keeps the order too.
    std::vector<std::string> picked;
    for (const found& f : find_all("D:\\FILE1?0")) picked.push_back(f.name);
    EXPECT_EQ(picked, (std::vector<std::string>{"FILE100", "FILE110", "FILE120", "FILE130", "FILE140", "FILE150"}));
}
