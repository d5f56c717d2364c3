// DOS names on a volume that keeps short names of its own (NTFS): the
// volume's short name is an entry's DOS name, the aliases of the other
// entries never meet one, and a scan reads only the short names it needs.
// The volume is played by a folder of the test's with a table of short
// names; the real one (ntfs-3g) is in host_fs_peers_test.cpp.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "host/host_fs_fixture.h"
#include "host_fs/for_tests.h"
#include "host_fs/paths.h"
#include "host_fs/scan.h"
#include "naming/names.h"

namespace {

using entries = dos_entries;

// The volume: folders under `volume_root` keep short names, `shorts` holds
// them by host name, `reads` counts the short names asked for.
std::string volume_root;
std::map<std::string, std::string> shorts;
int reads = 0;

bool keeps(const std::string& dir) { return !volume_root.empty() && dir.rfind(volume_root, 0) == 0; }

bool short_name(const std::string&, std::string_view host_name, std::string* out) {
    ++reads;
    auto it = shorts.find(std::string(host_name));
    if (it == shorts.end()) return false;
    *out = it->second;
    return true;
}

uint64_t inode_of(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// As ntfs-3g: a name finds the entry of that long name or of that short name.
uint64_t entry_named(const std::string& dir, std::string_view name) {
    if (uint64_t ino = inode_of(dir + "/" + std::string(name))) return ino;
    for (const auto& [host, short_text] : shorts) {
        if (short_text == name) return inode_of(dir + "/" + host);
    }
    return 0;
}

constexpr host_fs::volume_names FAKE_VOLUME{keeps, short_name, entry_named};


// Only digits after the last "~" of the base: the form of the volume's names.
bool digits_after_tilde(const std::string& dos_name) {
    const std::string base = dos_name.substr(0, dos_name.find('.'));
    const size_t tilde = base.rfind('~');
    return tilde != std::string::npos && tilde + 1 < base.size() &&
           base.find_first_not_of("0123456789", tilde + 1) == std::string::npos;
}

class short_names : public host_fs_dir {
protected:
    void SetUp() override {
        host_fs_dir::SetUp();
        volume_root = root;
        shorts.clear();
        reads = 0;
        host_fs::use_volume_names(&FAKE_VOLUME);
    }
    void TearDown() override {
        host_fs::use_volume_names(nullptr);
        volume_root.clear();
        host_fs_dir::TearDown();
    }

    void touch_short(const std::string& host_name, const std::string& short_text) {
        touch(host_name);
        shorts[host_name] = short_text;
    }

    // Every name unique and valid; an entry without a short name of the
    // volume never has only digits after its "~" unless its host name is that.
    void expect_sound(const entries& list) {
        std::set<std::string> seen;
        for (const auto& e : list) {
            EXPECT_TRUE(host_fs::valid_83(e.dos_name)) << e.host_name << " -> " << e.dos_name;
            EXPECT_TRUE(seen.insert(e.dos_name).second) << "twice: " << e.dos_name;
            if (digits_after_tilde(e.dos_name) && ascii_upper(e.host_name) != e.dos_name) {
                auto it = shorts.find(e.host_name);
                EXPECT_TRUE(it != shorts.end() && ascii_upper(it->second) == e.dos_name)
                    << e.host_name << " -> " << e.dos_name;
            }
        }
    }
};

// The first alias of a host name of that stem whose value is all digits.
std::string with_digit_alias(const std::string& stem) {
    for (int k = 0;; ++k) {
        const std::string name = stem + " " + std::to_string(k) + ".txt";
        if (digits_after_tilde(host_fs::alias_for(name, 0))) return name;
    }
}

TEST_F(short_names, the_volumes_short_names_are_dos_names_found_by_either_case) {
    touch_short("long file name.txt", "LONGFI~1.TXT");
    make_dir("Program Files");
    shorts["Program Files"] = "PROGRA~1";
    make_dir("Program Files2");                     // a folder without one
    touch_short("lower case.txt", "lower~12.txt");  // held in upper case by DOS's rules
    touch("plain.txt");
    const auto names = by_host(host_fs::list_directory(root, true));
    EXPECT_EQ(names.at("long file name.txt"), "LONGFI~1.TXT");
    EXPECT_EQ(names.at("Program Files"), "PROGRA~1");
    EXPECT_EQ(names.at("lower case.txt"), "LOWER~12.TXT");
    EXPECT_EQ(names.at("plain.txt"), "PLAIN.TXT");
    EXPECT_EQ(names.at("Program Files2"), host_fs::alias_for("Program Files2", 0));
    for (const auto& [host, dos] : names) {
        EXPECT_EQ(host_fs::lookup(root, dos), host) << dos;
        EXPECT_EQ(host_fs::lookup(root, ascii_lower(dos)), host) << dos;
        EXPECT_EQ(host_fs::dos_name_of(root, host), dos) << host;
    }
    // Through the drive as the DOS machine walks it.
    host_fs::resolved r = host_fs::resolve("D:\\PROGRA~1\\NEW.TXT");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.dir_host, path("Program Files"));
    EXPECT_EQ(r.dir_dos, "PROGRA~1");
}

// A name of any other form could be one the scan gives another entry, and
// one with a blank no command line could name: such an entry keeps its alias.
TEST_F(short_names, a_short_name_of_another_form_is_not_taken) {
    const std::map<std::string, std::string> odd = {
        {"blank inside.txt", "HI DD.TXT"}, {"alias form.txt", "ALIAS~K3.TXT"}, {"too long.txt", "TOOLONGER~1.TXT"},
        {"no tilde.txt", "NOTILDE.TXT"},   {"device name.txt", "CON"},         {"empty after.txt", "EMPTY~.TXT"},
        {"two dots.txt", "TWO~1.T.X"},     {"bad char.txt", "BAD*~1.TXT"},
    };
    for (const auto& [host, short_text] : odd) touch_short(host, short_text);
    const auto names = by_host(host_fs::list_directory(root, true));
    for (const auto& [host, short_text] : odd) {
        EXPECT_EQ(names.at(host), host_fs::alias_for(host, 0)) << host << " (" << short_text << ")";
    }
}

// On such a volume an alias never has only digits after its "~", whether
// of two characters or wide; elsewhere the same names keep their values.
TEST_F(short_names, aliases_there_never_have_only_digits_after_the_tilde) {
    const std::string lone = with_digit_alias("Digits");
    touch(lone);
    for (int i = 0; i < 1300; ++i) touch("Crowd " + std::to_string(i) + ".txt");
    std::string wide;
    for (int k = 0; wide.empty(); ++k) {
        const std::string name = "Crowd z" + std::to_string(k) + ".txt";
        if (digits_after_tilde(host_fs::wide_alias_for(name, 0))) wide = name;
    }
    touch(wide);

    entries here = host_fs::list_directory(root, true);
    expect_sound(here);
    auto names = by_host(here);
    unsigned step = 0;
    while (digits_after_tilde(host_fs::alias_for(lone, step))) ++step;
    EXPECT_EQ(names[lone], host_fs::alias_for(lone, step));
    EXPECT_FALSE(digits_after_tilde(names[wide])) << names[wide];
    EXPECT_NE(names[wide], host_fs::wide_alias_for(wide, 0));
    EXPECT_EQ(names[wide].substr(0, 2), "C~");
    for (const std::string& host : {lone, wide, std::string("Crowd 1299.txt")}) {
        EXPECT_EQ(host_fs::lookup(root, names[host]), host) << names[host];
    }

    volume_root.clear();  // the same folder, as a volume without short names
    names = by_host(host_fs::list_directory(root, true));
    EXPECT_EQ(names[lone], host_fs::alias_for(lone, 0));
    EXPECT_EQ(names[wide], host_fs::wide_alias_for(wide, 0));
}

// A short name that is another entry's natural name (ntfs-3g lets a long
// name in lower case be made beside it) stays with that entry, however many
// natural names of that form the folder holds.
TEST_F(short_names, a_short_name_that_is_another_entrys_name_stays_with_that_entry) {
    touch("longfi~1.txt");
    touch_short("long file name.txt", "LONGFI~1.TXT");
    touch_short("second long name.txt", "SECOND~1.TXT");
    auto names = by_host(host_fs::list_directory(root, true));
    EXPECT_EQ(names["longfi~1.txt"], "LONGFI~1.TXT");
    EXPECT_EQ(names["long file name.txt"], host_fs::alias_for("long file name.txt", 0));
    EXPECT_EQ(names["second long name.txt"], "SECOND~1.TXT");
    EXPECT_EQ(host_fs::lookup(root, "LONGFI~1.TXT"), "longfi~1.txt");

    // More natural names of that form than a pass remembers.
    for (int i = 0; i < 8200; ++i) touch("n" + std::to_string(i) + "~1.txt");
    std::vector<std::string> clashing;
    for (int i = 0; i < 8200; i += 410) {
        clashing.push_back("clash " + std::to_string(i) + ".txt");
        touch_short(clashing.back(), "N" + std::to_string(i) + "~1.TXT");
    }
    entries whole = host_fs::list_directory(root, true);
    expect_sound(whole);
    names = by_host(whole);
    for (const std::string& host : clashing)
        EXPECT_FALSE(digits_after_tilde(names[host])) << host << " " << names[host];
    EXPECT_EQ(names["second long name.txt"], "SECOND~1.TXT");
    for (const std::string& pattern : {std::string("*.*"), std::string("CLASH~*.*"), std::string("N410~1.TXT")}) {
        expect_streamed_as_listed(root, whole, pattern);
    }
}

// Over FUSE each short name costs a call to the volume: the first screen
// reads those of the entries it names, a name looked up those of the
// entry the volume finds under it, and streaming in batches still gives
// what the whole listing gives.
TEST_F(short_names, a_scan_reads_only_the_short_names_it_needs) {
    constexpr int COUNT = 3000;
    for (int i = 0; i < COUNT; ++i) {
        const std::string host = "Paper number " + std::to_string(i) + ".txt";
        if (i % 3 == 0) {
            touch_short(host, "P" + std::to_string(i) + "~1.TXT");
        } else {
            touch(host);
        }
    }
    for (int i = 0; i < 50; ++i) touch("n" + std::to_string(i) + ".c");

    reads = 0;
    entries first;
    host_fs::dos_entry entry;
    host_fs::name_scan scan(root, true, "*.*");
    while (first.size() < 99 && scan.next(&entry)) first.push_back(entry);
    ASSERT_EQ(first.size(), 99u);
    EXPECT_LE(reads, 200) << "short names read for a first screen of 99 entries";
    for (const auto& e : first) {
        auto it = shorts.find(e.host_name);
        if (it != shorts.end()) {
            EXPECT_EQ(e.dos_name, it->second);
        }
    }

    reads = 0;
    EXPECT_EQ(host_fs::lookup(root, "P2997~1.TXT"), "Paper number 2997.txt");
    EXPECT_LE(reads, 2) << "short names read for one name looked up";
    reads = 0;
    EXPECT_EQ(host_fs::lookup(root, "P2998~1.TXT"), "");
    EXPECT_LE(reads, 2);

    entries whole = host_fs::list_directory(root, true);
    expect_sound(whole);
    for (const std::string& pattern : {std::string("*.*"), std::string("P1*.TXT"), std::string("PAPER~*.*"),
                                       std::string("*.C"), std::string("P12~1.TXT"), whole[1234].dos_name}) {
        expect_streamed_as_listed(root, whole, pattern);
    }
}

}  // namespace
