// DOS names in real directories: unique, stable, and the same whether a
// directory is read in one batch or streamed in several.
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

void expect_unique_and_valid(const entries& list) {
    std::set<std::string> seen;
    for (const auto& e : list) {
        if (e.host_name == "." || e.host_name == "..") continue;
        EXPECT_TRUE(host_fs::valid_83(e.dos_name)) << e.host_name << " -> " << e.dos_name;
        EXPECT_EQ(e.dos_name, ascii_upper(e.dos_name));
        EXPECT_TRUE(seen.insert(e.dos_name).second) << "twice: " << e.dos_name;
    }
}

// Two long names of one family whose first alias is the same.
std::pair<std::string, std::string> same_first_alias(const std::string& stem) {
    std::map<std::string, std::string> first;
    for (int i = 0;; ++i) {
        std::string name = stem + " " + std::to_string(i) + ".txt";
        auto [it, fresh] = first.emplace(host_fs::alias_for(name, 0), name);
        if (!fresh) return {it->second, name};
    }
}

class names_in_dir : public host_fs_dir {};

TEST_F(names_in_dir, natural_names_are_kept_and_case_variants_get_aliases) {
    touch("README.TXT");
    touch("readme.txt");
    touch("ReadMe.txt");
    touch("Makefile");
    auto names = by_host(host_fs::list_directory(root, true));
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names["README.TXT"], "README.TXT");  // sorts first bytewise
    EXPECT_EQ(names["Makefile"], "MAKEFILE");
    EXPECT_EQ(names["readme.txt"].substr(0, 6), "READM~");
    EXPECT_EQ(names["ReadMe.txt"].substr(0, 6), "READM~");
    expect_unique_and_valid(host_fs::list_directory(root, true));
}

TEST_F(names_in_dir, equal_aliases_go_to_the_name_that_sorts_first) {
    auto [a, b] = same_first_alias("Collide me");
    touch(b);
    touch(a);
    std::string first = std::min(a, b);
    std::string second = std::max(a, b);
    auto names = by_host(host_fs::list_directory(root, true));
    EXPECT_EQ(names[first], host_fs::alias_for(first, 0));
    EXPECT_EQ(names[second], host_fs::alias_for(second, 1));
}

TEST_F(names_in_dir, a_natural_name_is_never_displaced_by_an_alias) {
    // The host name needing the alias sorts first ("L" < "l"), yet the
    // file whose own name spells that alias keeps it.
    std::string long_name = "LONG NAME FILE.TXT";
    std::string alias = host_fs::alias_for(long_name, 0);
    std::string natural = ascii_lower(alias);
    touch(long_name);
    touch(natural);
    auto names = by_host(host_fs::list_directory(root, true));
    EXPECT_EQ(names[natural], alias);
    EXPECT_EQ(names[long_name], host_fs::alias_for(long_name, 1));
}

TEST_F(names_in_dir, a_full_family_names_the_1296_that_sort_first) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 1400; ++i) {
        hosts.push_back("Member " + std::to_string(i * 7919 % 100000) + ".dat");
        touch(hosts.back());
    }
    // One natural name holds one of the family's values.
    touch("MEMBE~00.DAT");
    entries list = host_fs::list_directory(root, true);
    expect_unique_and_valid(list);
    auto names = by_host(list);
    EXPECT_EQ(names["MEMBE~00.DAT"], "MEMBE~00.DAT");
    // The 1295 values left go to the claimants that sort first; every later
    // one gets a wide alias, of three characters and four.
    std::sort(hosts.begin(), hosts.end());
    for (size_t i = 0; i < hosts.size(); ++i) {
        ASSERT_EQ(names.count(hosts[i]), 1u) << i << " " << hosts[i];
        EXPECT_EQ(names[hosts[i]].substr(0, i < 1295 ? 6 : 4), i < 1295 ? "MEMBE~" : "MEM~") << i << " " << hosts[i];
    }
}

// A family far past its 1296 values: every entry has a name of its own,
// found again by that name, and the 1296 that sort first keep the names
// they had when the family was no larger.
TEST_F(names_in_dir, every_entry_of_a_large_family_has_a_name_found_by_it) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 5000; ++i) {
        char name[32];
        snprintf(name, sizeof name, "report-%05d.csv", i);
        hosts.push_back(name);
    }
    const std::string small = make_temp();
    for (size_t i = 0; i < 1296; ++i) support::write_file(small + "/" + hosts[i], "");
    auto before = by_host(host_fs::list_directory(small, true));
    for (const auto& h : hosts) touch(h);
    entries list = host_fs::list_directory(root, true);
    expect_unique_and_valid(list);
    auto names = by_host(list);
    for (size_t i = 0; i < hosts.size(); ++i) {
        ASSERT_EQ(names.count(hosts[i]), 1u) << hosts[i];
        if (i < 1296) {
            EXPECT_EQ(names[hosts[i]], before[hosts[i]]) << hosts[i];
        }
    }
    for (size_t i = 0; i < hosts.size(); i += 25) {
        EXPECT_EQ(host_fs::lookup(root, names[hosts[i]]), hosts[i]) << names[hosts[i]];
    }
    EXPECT_EQ(host_fs::lookup(root, names[hosts.back()]), hosts.back());
}

// Wide aliases contested: by two claimants whose first wide alias is the
// same (the host name that sorts first keeps it), and by natural names
// that spell one (the claimant moves on to its next attempt). Streaming in
// batches gives the same names as one whole listing.
TEST_F(names_in_dir, contested_wide_aliases_go_by_host_order_and_natural_names) {
    for (int i = 0; i < 1300; ++i) touch("Crowd " + std::to_string(i) + ".txt");
    std::map<std::string, std::string> seen;
    std::string first, second;
    for (int k = 0; first.empty(); ++k) {
        const std::string name = "Crowd x" + std::to_string(k) + ".txt";
        const std::string wide = host_fs::wide_alias_for(name, 0);
        auto [it, inserted] = seen.emplace(wide, name);
        if (!inserted) std::tie(first, second) = std::minmax(it->second, name);
    }
    const std::string third = "Crowd y.txt";
    touch(first);
    touch(second);
    touch(third);
    // The loser's next wide alias and the third's first one are natural names.
    touch(ascii_lower(host_fs::wide_alias_for(second, 1)));
    touch(ascii_lower(host_fs::wide_alias_for(third, 0)));

    entries whole = host_fs::list_directory(root, true);
    expect_unique_and_valid(whole);
    auto names = by_host(whole);
    EXPECT_EQ(names[first], host_fs::wide_alias_for(first, 0));
    EXPECT_EQ(names[second], host_fs::wide_alias_for(second, 2));
    EXPECT_EQ(names[third], host_fs::wide_alias_for(third, 1));
    for (const std::string& h : {first, second, third}) EXPECT_EQ(host_fs::lookup(root, names[h]), h) << names[h];
    for (const std::string& pattern : {std::string("*.*"), std::string("CRO~*.TXT"), std::string("C~*.*"), names[first],
                                       names[second], names[third]}) {
        expect_streamed_as_listed(root, whole, pattern);
    }
}

TEST_F(names_in_dir, aliases_stay_when_other_files_come_and_go) {
    const std::vector<std::string> watched = {"Quarterly report.doc", "CMakeLists.txt", ".profile",
                                              "photo 2024-05-01.jpeg", "x y z"};
    for (const auto& w : watched) touch(w);
    auto before = by_host(host_fs::list_directory(root, true));
    for (int i = 0; i < 200; ++i) touch("other file " + std::to_string(i) + ".bin");
    touch("Quarterly report 2.doc");  // same family, sorts later
    touch("readme");
    auto during = by_host(host_fs::list_directory(root, true));
    for (int i = 0; i < 200; i += 2) unlink(path("other file " + std::to_string(i) + ".bin").c_str());
    unlink(path("readme").c_str());
    auto after = by_host(host_fs::list_directory(root, true));
    for (const auto& w : watched) {
        EXPECT_EQ(during[w], before[w]) << w;
        EXPECT_EQ(after[w], before[w]) << w;
    }
}

TEST_F(names_in_dir, unusual_host_names_get_names_of_valid_characters) {
    const std::vector<std::string> odd = {
        "with blank.txt",   " leading",           "trailing ", "tab\tname",
        "new\nline",        "\x1b[31mred\x1b[0m", "bell\a",    "\xc3\xa9t\xc3\xa9.txt",
        "\xe2\x82\xac.csv", "\xff\xfe",           "a;b",       "a+b=c",
        "semi;colon.x",     "back\\slash",        "....",      "..x",
    };
    for (const auto& name : odd) touch(name);
    entries list = host_fs::list_directory(root, true);
    EXPECT_EQ(list.size(), odd.size());
    expect_unique_and_valid(list);
}

TEST_F(names_in_dir, lookup_finds_every_entry_by_its_dos_name_in_any_case) {
    for (const char* name : {"README.TXT", "readme.txt", "Makefile", "CMakeLists.txt", ".bashrc", "a.c"}) {
        touch(name);
    }
    make_dir("Sub Dir");
    for (const auto& e : host_fs::list_directory(root, true)) {
        EXPECT_EQ(host_fs::lookup(root, e.dos_name), e.host_name);
        EXPECT_EQ(host_fs::lookup(root, ascii_lower(e.dos_name)), e.host_name);
        EXPECT_EQ(host_fs::dos_name_of(root, e.host_name), e.dos_name);
    }
    EXPECT_EQ(host_fs::lookup(root, "NOSUCH.TXT"), "");
    EXPECT_EQ(host_fs::lookup(root, "*.TXT"), "");
    EXPECT_EQ(host_fs::lookup(root, "bad name"), "");
    EXPECT_EQ(host_fs::dos_name_of(root, "missing"), "");
}

TEST_F(names_in_dir, a_subdirectory_lists_dot_entries_first_and_a_root_none) {
    make_dir("sub");
    touch("sub/one");
    entries sub = host_fs::list_directory(path("sub"), false);
    ASSERT_EQ(sub.size(), 3u);
    EXPECT_EQ(sub[0].dos_name, ".");
    EXPECT_EQ(sub[1].dos_name, "..");
    EXPECT_EQ(sub[2].dos_name, "ONE");
    entries top = host_fs::list_directory(root, true);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].dos_name, "SUB");
}

// Streaming keeps only small batches; it must name and order everything
// exactly as reading the whole directory at once does.
TEST_F(names_in_dir, streaming_agrees_with_the_whole_listing) {
    for (int i = 0; i < 1400; ++i) touch("Crowd " + std::to_string(i) + ".txt");  // one full family
    for (int i = 0; i < 400; ++i) touch("n" + std::to_string(i) + ".c");          // natural names
    for (int i = 0; i < 300; ++i) touch(std::to_string(10000 + i) + " own family.txt");
    for (int i = 0; i < 30; ++i) {
        touch("CASE" + std::to_string(i) + ".TXT");
        touch("case" + std::to_string(i) + ".txt");
    }
    for (int i = 0; i < 20; ++i) touch(ascii_lower(host_fs::alias_for("Crowd " + std::to_string(i) + ".txt", 0)));
    touch("CROWD~00.TXT");
    // A family of natural names that needs aliases only here and there:
    // case variants and a few long names, met anywhere in host order.
    for (int i = 0; i < 300; ++i) touch("MIXED" + std::to_string(i) + ".TXT");
    for (int i = 0; i < 300; i += 10) touch("mixed" + std::to_string(i) + ".txt");
    for (int i = 0; i < 5; ++i) touch("mixed long name " + std::to_string(i) + ".txt");
    // Long names sorting after the case variants and wanting their aliases.
    for (int i = 0; i < 300; i += 30) {
        std::string wanted = host_fs::alias_for("mixed" + std::to_string(i) + ".txt", 0);
        for (int k = 0;; ++k) {
            std::string name = "mixedz " + std::to_string(k) + ".txt";
            if (host_fs::alias_for(name, 0) == wanted) {
                touch(name);
                break;
            }
        }
    }

    entries whole = host_fs::list_directory(root, true);
    expect_unique_and_valid(whole);
    for (const char* pattern : {"*.*", "*.TXT", "CROWD~??.*", "C*.T?T", "N1*.C", "CASE1.TXT", "*", "MIXED~*.*",
                                "CRO~*.TXT", "C~*.*", "CRO~????.*"}) {
        expect_streamed_as_listed(root, whole, pattern);
    }
}

// A scan is a value: handed on mid-way (across the passes a large
// directory takes), it goes on where it stopped, and what it was taken from
// gives nothing more.
TEST_F(names_in_dir, a_scan_moved_mid_way_goes_on_where_it_stopped) {
    for (int i = 0; i < 400; ++i) touch("Moved " + std::to_string(i) + ".txt");
    entries whole = host_fs::list_directory(root, true);
    ASSERT_EQ(whole.size(), 400u);

    entries got;
    host_fs::dos_entry entry;
    host_fs::name_scan first(root, true, "*.*");
    ASSERT_TRUE(first);
    while (got.size() < 150 && first.next(&entry)) got.push_back(entry);
    host_fs::name_scan second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_FALSE(first.next(&entry));
    while (got.size() < 300 && second.next(&entry)) got.push_back(entry);
    host_fs::name_scan third;
    EXPECT_FALSE(third);
    third = std::move(second);
    while (third.next(&entry)) got.push_back(entry);
    EXPECT_FALSE(third.next(&entry));

    ASSERT_EQ(got.size(), whole.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].host_name, whole[i].host_name) << i;
        EXPECT_EQ(got[i].dos_name, whole[i].dos_name) << i;
    }
    EXPECT_FALSE(host_fs::name_scan(root + "/missing", true, "*.*"));
}

class dos_paths : public host_fs_dir {};

TEST_F(dos_paths, resolve_walks_dos_names_from_the_drive) {
    make_dir("Source Files");
    touch("Source Files/main.c");
    std::string sub = host_fs::dos_name_of(root, "Source Files");
    host_fs::resolved r = host_fs::resolve("d:\\" + sub + "\\Main.C");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.drive, DRIVE_D);
    EXPECT_EQ(r.dir_host, path("Source Files"));
    EXPECT_EQ(r.dir_dos, sub);
    EXPECT_EQ(r.last, "Main.C");
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.host_path, path("Source Files/main.c"));

    r = host_fs::resolve("D:\\" + sub + "\\..\\" + sub + "\\.\\NEW.TXT");
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(r.host_path, path("Source Files/new.txt"));

    r = host_fs::resolve("D:\\" + sub + "\\*.C");
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(r.last, "*.C");
    EXPECT_EQ(r.host_path, "");
}

TEST_F(dos_paths, refuses_what_dos_cannot_name) {
    make_dir("sub");
    touch("sub/x.c");
    EXPECT_FALSE(host_fs::resolve("D:\\NOPE\\X.C").ok);
    EXPECT_FALSE(host_fs::resolve("Q:\\X.C").ok);
    EXPECT_FALSE(host_fs::resolve("D:\\..\\X.C").ok);
    EXPECT_FALSE(host_fs::resolve("D:\\SUB\\X.C\\Y").ok);  // a file is no directory
    // "/" separates as "\\" does, and ".." never leads above the drive's root.
    EXPECT_FALSE(host_fs::resolve("D:\\SUB\\../../etc").ok);
    EXPECT_FALSE(host_fs::resolve("D:/../etc/passwd").ok);
}

TEST_F(dos_paths, a_path_ending_in_a_directory_step_names_that_directory) {
    make_dir("sub");
    host_fs::resolved r = host_fs::resolve("D:\\SUB\\..");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.dir_host, root);
    EXPECT_EQ(r.last, "");
    r = host_fs::resolve("D:\\SUB\\");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.dir_host, path("sub"));
    EXPECT_EQ(r.dir_dos, "SUB");
    EXPECT_EQ(r.last, "");
}

}  // namespace
