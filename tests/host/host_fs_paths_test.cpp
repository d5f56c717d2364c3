// DOS paths taken apart as the DOS kernel does: "/" separates like "\",
// a "." component is dropped, ".." goes up, a name holds at most one dot.
// Every service (find first, change directory, attributes, open, create,
// delete, rename) reaches the host through these rules.
#include <cstring>
#include <set>

#include "dos/dos.h"
#include "host/host_fs_fixture.h"
#include "host_fs/drives.h"
#include "host_fs/paths.h"
#include "naming/matching.h"

namespace {

constexpr uint8_t TOVA_MASK = 0x1E;

// D: holds A, A.B and SUB (X.C and DEEP in it); the current directory is
// D:\SUB.
class kernel_paths : public host_fs_dir {
protected:
    void SetUp() override {
        host_fs_dir::SetUp();
        touch("a");
        touch("a.b");
        make_dir("sub");
        touch("sub/x.c");
        make_dir("sub/deep");
        ASSERT_TRUE(host_fs::set_default_drive(DRIVE_D));
        ASSERT_TRUE(host_fs::change_dir("\\SUB"));
    }

    std::set<std::string> found(const std::string& pattern) {
        std::set<std::string> names;
        dos_find_buffer buffer{};
        dos_set_dta(&buffer);
        for (int r = dos_find_first(pattern.c_str(), TOVA_MASK); r == 0; r = dos_find_next()) {
            names.insert(buffer.name);
        }
        return names;
    }
};

TEST_F(kernel_paths, paths_are_taken_apart_as_dos_does) {
    struct row {
        const char* path;
        bool ok;
        const char* dir_dos;  // the directory that holds the last component
        const char* last;
    };
    const row rows[] = {
        {"X.C", true, "SUB", "X.C"},
        {".\\X.C", true, "SUB", "X.C"},
        {"/SUB/X.C", true, "SUB", "X.C"},
        {"D:/sub\\x.c", true, "SUB", "x.c"},
        {"D:..\\A.B", true, "", "A.B"},
        {"../A.B", true, "", "A.B"},
        // A "." or ".." that ends the path names the directory it leads
        // to as an entry of its parent.
        {".", true, "", "SUB"},
        {"\\SUB\\.", true, "", "SUB"},
        {"DEEP\\..", true, "", "SUB"},
        {"DEEP\\.\\.", true, "SUB", "DEEP"},
        {"..", true, "", ""},
        {"\\.", true, "", ""},
        // The dots are taken away before any directory is looked at.
        {"NOPE\\..\\X.C", true, "SUB", "X.C"},
        {"X.C\\..\\X.C", true, "SUB", "X.C"},
        // Ending in a separator, or the drive alone: the directory itself.
        {"DEEP\\", true, "SUB\\DEEP", ""},
        {"DEEP/", true, "SUB\\DEEP", ""},
        {"\\", true, "", ""},
        {"D:", true, "SUB", ""},
        // Names as DOS keeps them: cut to 8 + 3, no dot without extension.
        {"A.", true, "SUB", "A"},
        {"LONGNAMEX.TEXT", true, "SUB", "LONGNAME.TEX"},
        {"\\SUB.\\X.C", true, "SUB", "X.C"},
        // At most one dot in a name, and nothing behind its extension.
        {"A.B.C", false, "", ""},
        {"A..", false, "", ""},
        {"X.C.", false, "", ""},
        {"*.*.*", false, "", ""},
        {"*.*.", false, "", ""},
        {"...", false, "", ""},
        {"\\A.B.C\\..\\A", false, "", ""},
        // A doubled separator inside a path counts as one; two in front
        // start a network name, which is none here.
        {"..\\\\A.B", true, "", "A.B"},
        {"D:\\\\SUB//X.C", true, "SUB", "X.C"},
        {"DEEP\\\\", true, "SUB\\DEEP", ""},
        {"//A.B", false, "", ""},
        {"\\\\SUB\\X.C", false, "", ""},
        // A character that ends a name leaves the rest unread: nothing.
        {"X.C|", false, "", ""},
        {"A;B", false, "", ""},
        {"*.*,", false, "", ""},
        {"DEEP[\\X.C", false, "", ""},
        // Never above the root.
        {"..\\..", false, "", ""},
        {"\\..\\SUB", false, "", ""},
        {"/../etc", false, "", ""},
        {"NOPE\\X.C", false, "", ""},
        {"\\A.B\\X", false, "", ""},
    };
    for (const row& r : rows) {
        const host_fs::resolved got = host_fs::resolve(r.path);
        EXPECT_EQ(got.ok, r.ok) << r.path;
        if (!r.ok || !got.ok) continue;
        EXPECT_EQ(got.drive, DRIVE_D) << r.path;
        EXPECT_EQ(got.dir_dos, r.dir_dos) << r.path;
        EXPECT_EQ(got.last, r.last) << r.path;
    }
}

TEST_F(kernel_paths, find_first_follows_the_same_rules) {
    using set = std::set<std::string>;
    const set root_entries = {"A", "A.B", "SUB"};
    const set sub_entries = {".", "..", "X.C", "DEEP"};
    struct row {
        const char* pattern;
        set expected;
    };
    const row rows[] = {
        {"*.*", sub_entries},     {"/*.*", root_entries},
        {"D:/*.*", root_entries}, {"..\\*.*", root_entries},
        {"../*.*", root_entries}, {"DEEP\\..\\..\\*.*", root_entries},
        {"\\SUB\\.", {"SUB"}},    {".", {"SUB"}},
        {"DEEP\\..", {"SUB"}},    {"..", {}},
        {"\\SUB\\", {}},          {"..\\A.", {"A"}},
        {"..\\A", {"A"}},         {"..\\*.", {"A", "SUB"}},
        {"..\\*.*.*", {}},        {"..\\*.*.", {}},
        {"..\\A..", {}},          {"..\\A.B.C", {}},
        {"..\\A.B.", {}},         {"..\\..\\*.*", {}},
    };
    for (const row& r : rows) EXPECT_EQ(found(r.pattern), r.expected) << r.pattern;
}

// A device name, with any extension and in any folder that is there, is
// found as DOS's kernel finds it: the device, its base alone as the name,
// the device bit, no size, no date, and nothing after it. A file the host
// holds under that name is not it.
TEST_F(kernel_paths, a_device_name_finds_the_device) {
    touch("sub/nul");
    const struct {
        const char* pattern;
        const char* name;
    } rows[] = {
        {"NUL", "NUL"},   {"nul.txt", "NUL"}, {"CON.*", "CON"},    {"..\\PRN", "PRN"}, {"D:\\SUB\\DEEP\\AUX", "AUX"},
        {"LPT1", "LPT1"}, {"COM4.X", "COM4"}, {"clock$", "CLOCK$"}};
    for (const auto& r : rows) {
        dos_find_buffer buffer;
        std::memset(&buffer, 0x55, sizeof buffer);
        dos_set_dta(&buffer);
        ASSERT_EQ(dos_find_first(r.pattern, TOVA_MASK), 0) << r.pattern;
        EXPECT_STREQ(buffer.name, r.name) << r.pattern;
        EXPECT_EQ(buffer.attr, ATTR_DEVICE) << r.pattern;
        EXPECT_EQ(buffer.size, 0u) << r.pattern;
        EXPECT_EQ(buffer.size_high, 0u) << r.pattern;
        EXPECT_EQ(buffer.date, 0) << r.pattern;
        EXPECT_EQ(buffer.time, 0) << r.pattern;
        EXPECT_NE(dos_find_next(), 0) << r.pattern;
    }
    for (const char* none : {"NOPE\\NUL", "NU?", "NUL1", "CON\\*.*"})
        EXPECT_EQ(found(none), std::set<std::string>{}) << none;
}

TEST_F(kernel_paths, change_dir_follows_the_same_rules) {
    struct row {
        const char* path;
        const char* current;  // "" the root; nullptr: refused, SUB kept
    };
    const row rows[] = {
        {"/SUB/DEEP", "SUB\\DEEP"},
        {"DEEP/.", "SUB\\DEEP"},
        {"NOPE\\..\\DEEP", "SUB\\DEEP"},
        {".", "SUB"},
        {"DEEP\\..", "SUB"},
        {"..", ""},
        {"/", ""},
        {"D:\\SUB\\DEEP\\..\\..", ""},
        {"DEEP.", "SUB\\DEEP"},
        {"DEEP..", nullptr},
        {"DEEP\\...", nullptr},
        {"..\\..", nullptr},
        {"X.C", nullptr},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(host_fs::change_dir("D:\\SUB"));
        EXPECT_EQ(host_fs::change_dir(r.path), r.current != nullptr) << r.path;
        EXPECT_EQ(host_fs::current_dir(DRIVE_D), r.current != nullptr ? r.current : "SUB") << r.path;
    }
}

TEST_F(kernel_paths, the_other_services_name_entries_the_same_way) {
    uint16_t attr = 0;
    EXPECT_EQ(dos_get_attributes("/SUB/X.C", &attr), 0);
    EXPECT_EQ(dos_get_attributes(".", &attr), 0);
    EXPECT_NE(attr & ATTR_DIRECTORY, 0);
    EXPECT_EQ(dos_get_attributes("X.C.", &attr), 3);  // path not found
    EXPECT_EQ(dos_get_attributes("../A.B/", &attr), 3);

    // A new entry may only come of a name DOS takes.
    EXPECT_EQ(host_fs::resolve("NEW.TXT").host_path, path("sub/new.txt"));
    EXPECT_EQ(host_fs::resolve("../NEW.TXT").host_path, path("new.txt"));
    EXPECT_EQ(host_fs::resolve("NEW.TXT.BAK").host_path, "");
}

TEST(kernel_patterns, a_pattern_with_a_second_dot_matches_nothing) {
    struct row {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const row rows[] = {
        {"A.B", "A.B", true},  {"A.B.C", "A.B", false}, {"*.*.*", "A.B", false}, {"*.*.", "A", false},
        {"A..", "A", false},   {"A.", "A", true},       {"*.", "A", true},       {"*.", "A.B", false},
        {"A.B ", "A.B", true}, {"A B", "AB", false},    {"?.?", "A", true},      {"?.?", "A.B", true},
    };
    for (const row& r : rows) EXPECT_EQ(host_fs::pattern_matches(r.pattern, r.name), r.matches) << r.pattern;
}

}  // namespace
