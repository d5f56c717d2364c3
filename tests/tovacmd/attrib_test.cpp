// ATTRIB and DIR /A: the attributes as every holder of them says (the
// mode, user.DOSATTRIB, a name's leading dot), hidden and system files
// included, and changes that reach the same holders.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "support/xattr.h"
#include "tovacmd_fixture.h"

namespace {

class attrib_command : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        xattrs = support::keeps_user_xattrs(root);
    }

    mode_t mode_of(const std::string& relative) const {
        struct stat st {};
        EXPECT_EQ(stat(path(relative).c_str(), &st), 0) << relative;
        return st.st_mode & 0777;
    }

    bool xattrs = false;
};

TEST_F(attrib_command, shows_each_file_with_its_letters_in_their_columns_and_its_full_path) {
    if (!xattrs) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
    write_file("plain.txt", "p");
    write_file(".profile", "h");
    write_file("ro.txt", "r");
    ASSERT_EQ(chmod(path("ro.txt").c_str(), 0444), 0);
    write_file("sys.bin", "s");
    ASSERT_TRUE(support::write_dosattrib(path("sys.bin"), "0x24"));
    write_file("bare.txt", "n");
    ASSERT_TRUE(support::write_dosattrib(path("bare.txt"), "0x0"));
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);

    const run_result r = run("attrib");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = output_lines(r.out);
    const std::set<std::string> got(lines.begin(), lines.end());
    const std::set<std::string> want = {
        "  A          C:\\PLAIN.TXT", "  A   H      C:\\" + dos_name_of(".profile"),
        "  A    R     C:\\RO.TXT",    "  A  S       C:\\SYS.BIN",
        "             C:\\BARE.TXT",
    };
    EXPECT_EQ(got, want) << r.out;
    EXPECT_EQ(lines.size(), want.size()) << "directories are not files: " << r.out;
}

TEST_F(attrib_command, a_path_with_a_folder_and_wild_cards_shows_that_folders_matches) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    write_file("sub/one.txt", "1");
    write_file("sub/two.dat", "2");
    write_file("three.txt", "3");
    const run_result r = run("attrib sub\\*.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(output_lines(r.out), std::vector<std::string>{"  A          C:\\SUB\\ONE.TXT"});
    const run_result d = run("attrib d:");
    EXPECT_EQ(d.status, 1) << d.out;
    EXPECT_EQ(d.out, "File not found - D:\r\n");
}

TEST_F(attrib_command, changes_reach_the_mode_and_the_record_and_show_afterwards) {
    if (!xattrs) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
    write_file("a.txt", "a");
    write_file("b.txt", "b");
    run_result r = run("attrib +r +h -a a.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(mode_of("a.txt") & 0222, 0u);
    EXPECT_EQ(support::dosattrib_value(path("a.txt")).value_or(0) & 0x27, 0x03u);
    r = run("attrib a.txt");
    EXPECT_EQ(r.out, "      HR     C:\\A.TXT\r\n");
    // The file is read-only for the other commands too.
    r = run("del a.txt");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(exists("a.txt"));
    // Read-only off gives the owner the write bit back; the last word for a
    // bit counts; a wild card reaches hidden files too.
    r = run("attrib -r +s -s +a *.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(mode_of("a.txt") & 0200, 0u);
    r = run("attrib");
    const std::vector<std::string> lines = output_lines(r.out);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              (std::set<std::string>{"  A   H      C:\\A.TXT", "  A          C:\\B.TXT"}))
        << r.out;
}

TEST_F(attrib_command, what_it_cannot_take_is_said_and_nothing_changes) {
    write_file("a.txt", "a");
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"attrib nope.txt", "File not found - NOPE.TXT"},     {"attrib +q a.txt", "Invalid parameter"},
        {"attrib +r a.txt b.txt", "Too many parameters"},     {"attrib +r /s a.txt", "Invalid switch - /S"},
        {"attrib +r x:a.txt", "Invalid drive specification"}, {"attrib +r nosuch\\a.txt", "Path not found"},
    };
    for (const auto& c : cases) {
        const run_result r = run(c.command);
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_EQ(r.out, std::string(c.message) + "\r\n") << c.command;
    }
    EXPECT_NE(mode_of("a.txt") & 0200, 0u);
}

// A link that leads out of every drive is followed by no act: the file
// outside is neither read (TYPE, COPY from it), nor written (COPY onto
// it), nor changed (ATTRIB: it keeps its mode and gets no record); a link
// to a file on the drive is still followed.
TEST_F(attrib_command, a_link_out_of_every_drive_is_followed_by_no_act) {
    const std::string outside = base + "/outside.txt";
    support::write_file(outside, "outside");
    ASSERT_EQ(chmod(outside.c_str(), 0644), 0);
    ASSERT_EQ(symlink(outside.c_str(), path("link.txt").c_str()), 0);
    write_file("in.txt", "inside");
    write_file("new.txt", "new");
    ASSERT_EQ(symlink("in.txt", path("near.txt").c_str()), 0);
    for (const char* command :
         {"type LINK.TXT", "copy LINK.TXT X.TXT", "copy NEW.TXT LINK.TXT", "attrib +r +h LINK.TXT"}) {
        const run_result r = run(command);
        EXPECT_EQ(r.status, 1) << command << ": " << r.out;
        EXPECT_NE(r.out.find("Access denied"), std::string::npos) << command << ": " << r.out;
        EXPECT_EQ(r.out.find("outside"), std::string::npos) << command << ": read outside every drive";
    }
    EXPECT_FALSE(exists("X.TXT") || exists("x.txt"));
    EXPECT_EQ(support::read_file(outside), "outside");
    struct stat st;
    ASSERT_EQ(stat(outside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "the file outside every drive was changed";
    EXPECT_LT(getxattr(outside.c_str(), "user.DOSATTRIB", nullptr, 0), 0) << "a record was written outside";
    EXPECT_EQ(run("type NEAR.TXT").out, "inside");
    const run_result in = run("attrib +r NEAR.TXT");
    EXPECT_EQ(in.status, 0) << in.out;
    EXPECT_EQ(mode_of("in.txt") & 0222, 0u);
}

class dir_attributes : public attrib_command {};

TEST_F(dir_attributes, slash_a_lists_hidden_and_system_entries_and_its_letters_choose) {
    if (!xattrs) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
    write_file("plain.txt", "p");
    write_file(".hidden", "h");
    write_file("sys.bin", "s");
    ASSERT_TRUE(support::write_dosattrib(path("sys.bin"), "0x24"));
    write_file("ro.txt", "r");
    ASSERT_EQ(chmod(path("ro.txt").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    const std::string hidden = dos_name_of(".hidden");
    const struct {
        const char* switches;
        std::set<std::string> names;
    } cases[] = {
        {"", {"PLAIN.TXT", "RO.TXT", "SUB"}},
        {"/a", {"PLAIN.TXT", "RO.TXT", "SUB", hidden, "SYS.BIN"}},
        {"/A:H", {hidden}},
        {"/ah", {hidden}},
        {"/A:S", {"SYS.BIN"}},
        {"/A:D", {"SUB"}},
        {"/A:-H", {"PLAIN.TXT", "RO.TXT", "SUB", "SYS.BIN"}},
        {"/A:R", {"RO.TXT"}},
        {"/A:-D-S", {"PLAIN.TXT", "RO.TXT", hidden}},
    };
    for (const auto& c : cases) {
        const run_result r = run(std::string("dir ") + c.switches);
        EXPECT_EQ(r.status, 0) << c.switches << ": " << r.out;
        const std::vector<std::string> lines = output_lines(r.out);
        std::set<std::string> names;
        // Between the four header lines and the summary.
        for (size_t i = 4; i + 1 < lines.size(); ++i) {
            std::string base = lines[i].substr(0, 8);
            std::string ext = lines[i].substr(9, 3);
            base.erase(base.find_last_not_of(' ') + 1);
            ext.erase(ext.find_last_not_of(' ') + 1);
            names.insert(ext.empty() ? base : base + "." + ext);
        }
        EXPECT_EQ(names, c.names) << c.switches << ": " << r.out;
    }
    for (const char* bad : {"/A:Q", "/A:-", "/AX"}) {
        const run_result r = run(std::string("dir ") + bad);
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.out.find("Invalid switch - "), std::string::npos) << bad << ": " << r.out;
    }
}

}  // namespace
