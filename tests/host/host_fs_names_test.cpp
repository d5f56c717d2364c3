// DOS names of host names: which are kept, what the aliases look like, and
// how patterns match them.
#include <gtest/gtest.h>

#include <string>

#include "host_fs/for_tests.h"
#include "host_fs/stamps.h"
#include "naming/matching.h"
#include "naming/names.h"
#include "support/temp_tree.h"

namespace {

bool hash_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

int hash_value(const std::string& alias) {
    size_t tilde = alias.rfind('~');
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    return digit(alias[tilde + 1]) * 36 + digit(alias[tilde + 2]);
}

// The alias with its two hash characters replaced by "##".
std::string alias_shape(const std::string& alias) {
    std::string shape = alias;
    size_t tilde = shape.rfind('~');
    if (tilde == std::string::npos || tilde + 2 >= shape.size()) return "no hash in " + alias;
    if (!hash_char(shape[tilde + 1]) || !hash_char(shape[tilde + 2])) return "bad hash in " + alias;
    shape[tilde + 1] = '#';
    shape[tilde + 2] = '#';
    return shape;
}

TEST(valid_83, accepts_and_refuses) {
    struct row {
        const char* name;
        bool valid;
    };
    // A table laid out by hand.
    // clang-format off
    const row rows[] = {
        {"README.TXT", true},  {"readme.txt", true},   {"Makefile", true},     {"A", true},
        {"ABCDEFGH.IJK", true}, {"!#$%&'()", true},    {"-@^_{}~`.A1", true},  {"ABCDEFGHI", false},
        {"A.ABCD", false},     {"A.", false},          {".A", false},          {"", false},
        {"A B", false},        {"A.B.C", false},       {"A+B", false},         {"A[1]", false},
        {"\xc3\xa9t\xc3\xa9", false}, {"A/B", false},  {"A\\B", false},        {".", false},
        {"..", false},         {"NUL\x01", false},     {"a;b", false},         {"A*.?", false},
        // Device names, whatever the case and extension, are no file's.
        {"NUL", false},        {"nul.txt", false},     {"Con.C", false},       {"PRN", false},
        {"aux.x", false},      {"COM1", false},        {"com4.txt", false},    {"LPT1", false},
        {"lpt3.doc", false},   {"CLOCK$", false},      {"clock$.a", false},    {"NULL", true},
        {"COM5", true},        {"LPT4.TXT", true},     {"CONS.TXT", true},     {"XNUL", true},
    };
    // clang-format on
    for (const row& r : rows) EXPECT_EQ(host_fs::valid_83(r.name), r.valid) << r.name;
}

TEST(alias_for, keeps_valid_characters_in_the_published_form) {
    struct row {
        const char* host_name;
        const char* shape;
    };
    const row rows[] = {
        {"CMakeLists.txt", "CMAKE~##.TXT"},
        {".bashrc", "BASHR~##"},
        {"file one.txt", "FILEO~##.TXT"},
        {"a.b.c", "AB~##.C"},
        {"archive.tar.gz", "ARCHI~##.GZ"},
        {"notes.markdown", "NOTES~##.MAR"},
        {"   ", "X~##"},
        {"...", "X~##"},
        {"\xc3\xa9t\xc3\xa9.txt", "T~##.TXT"},  // UTF-8 letters dropped
        {"\x1b[31mred\x1b[0m", "31MRE~##"},     // an escape sequence
        {"tab\there\nnewline", "TABHE~##"},     // control characters
        {"x.\xc3\xa9", "X~##"},                 // no valid extension left
        {"+++.+++", "X~##"},
        {"README.TXT", "READM~##.TXT"},  // valid names have aliases too
    };
    for (const row& r : rows) {
        std::string alias = host_fs::alias_for(r.host_name, 0);
        EXPECT_EQ(alias_shape(alias), r.shape) << r.host_name;
        EXPECT_TRUE(host_fs::valid_83(alias)) << alias;
    }
}

TEST(alias_for, depends_on_the_whole_host_name_alone) {
    // Fixed values: a DOS name must read the same in every run and build.
    EXPECT_EQ(host_fs::alias_for("CMakeLists.txt", 0), "CMAKE~BZ.TXT");
    EXPECT_EQ(host_fs::alias_for(".bashrc", 0), "BASHR~UW");
    EXPECT_EQ(host_fs::alias_for("file one.txt", 0), "FILEO~UD.TXT");
    // Names differing only after the first five characters still differ.
    EXPECT_NE(host_fs::alias_for("report 2023.txt", 0), host_fs::alias_for("report 2024.txt", 0));
}

TEST(alias_for, each_step_moves_to_the_next_hash_value) {
    const std::string name = "some long file name.html";
    int first = hash_value(host_fs::alias_for(name, 0));
    for (unsigned step = 1; step < 5; ++step) {
        std::string alias = host_fs::alias_for(name, step);
        EXPECT_EQ(alias_shape(alias), "SOMEL~##.HTM");
        EXPECT_EQ(hash_value(alias), static_cast<int>((first + step) % 1296)) << step;
    }
    EXPECT_EQ(host_fs::alias_for(name, 1296), host_fs::alias_for(name, 0));
}

TEST(pattern_matches, as_dos_matches) {
    struct row {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A table laid out by hand.
    // clang-format off
    const row rows[] = {
        {"*.*", "README.TXT", true},   {"*.*", "MAKEFILE", true},     {"*.*", ".", true},
        {"*.*", "..", true},           {"*", "MAKEFILE", true},       {"*", "README.TXT", false},
        {"*", ".", true},              {"*.C", "MAIN.C", true},       {"*.C", "MAIN.CPP", false},
        {"*.C", "MAIN", false},        {"*.C", ".", false},           {"A?C.*", "ABC.TXT", true},
        {"A?C.*", "AC.TXT", false},    {"A?C.*", "ABCD.TXT", false},  {"A?C.*", "ABC", true},
        {"AB?.*", "AB.X", true},       {"???", "AB", true},           {"???", "ABCD", false},
        {"*.c", "MAIN.C", true},       {"main.c", "MAIN.C", true},    {"Readme.Txt", "README.TXT", true},
        {"*.C ", "MAIN.C", true},      {"MAIN.C  ", "MAIN.C", true},  {"*.C", "main.c", true},
        {"A*B.*", "AXXXX.T", true},    {"A*.T*", "ABC.TXT", true},    {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},
        {"*.TXTX", "A.TXT", true},     {"", "A", false},              {"   ", "A", false},
        {"README~1.TXT", "README~1.TXT", true}, {"????????.???", "A", true}, {"?.?", "AB.C", false},
    };
    // clang-format on
    for (const row& r : rows) {
        EXPECT_EQ(host_fs::pattern_matches(r.pattern, r.name), r.matches) << "'" << r.pattern << "' vs " << r.name;
    }
}

TEST(stamp_from_time, clamps_to_the_dos_range) {
    uint16_t date = 0;
    uint16_t time = 0;
    host_fs::stamp_from_time(0, &date, &time);  // 1970
    EXPECT_EQ(date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(time, 0);
    host_fs::stamp_from_time(-86400LL * 365 * 100, &date, &time);
    EXPECT_EQ(date, (1 << 5) | 1);
    EXPECT_EQ(time, 0);
    host_fs::stamp_from_time(5000000000LL * 2, &date, &time);  // year 2286
    EXPECT_EQ(date, (127 << 9) | (12 << 5) | 31);
    EXPECT_EQ(time, (23 << 11) | (59 << 5) | 29);
}

TEST(stamp_from_time, reads_local_time) {
    const time_t t = support::local_time(2024, 2, 29, 13, 45, 59);
    uint16_t date = 0;
    uint16_t time = 0;
    host_fs::stamp_from_time(t, &date, &time);
    EXPECT_EQ(date, ((2024 - 1980) << 9) | (2 << 5) | 29);
    EXPECT_EQ(time, (13 << 11) | (45 << 5) | 29);
}

}  // namespace
