// MD, RD and CD, and the drive change.
#include <sys/stat.h>

#include "tovacmd_fixture.h"

namespace {

class directory_commands : public tovacmd_test {};

TEST_F(directory_commands, md_creates_in_lower_case_and_refuses_what_it_cannot) {
    EXPECT_EQ(run("md NEWDIR").status, 0);
    EXPECT_EQ(run("mkdir newdir\\Inner").status, 0);
    EXPECT_EQ(run("md d:\\onD").status, 0);
    struct stat info;
    ASSERT_EQ(stat(path("newdir/inner").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(stat((drive_d + "/ond").c_str(), &info), 0);

    write_file("file.txt", "x");
    for (const char* line : {"md newdir", "md file.txt", "md nope\\x", "md *.x"}) {
        const run_result result = run(line);
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_EQ(result.out, "Unable to create directory\r\n") << line;
    }
    EXPECT_EQ(run("md").out, "Required parameter missing\r\n");
    EXPECT_EQ(run("md q:\\x").out, "Invalid drive specification\r\n");
}

TEST_F(directory_commands, rd_removes_only_an_empty_directory_that_is_not_current) {
    ASSERT_EQ(mkdir(path("empty").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("full").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("here").c_str(), 0755), 0);
    write_file("full/x.txt", "x");
    write_file("file.txt", "x");

    EXPECT_EQ(run("rd empty").status, 0);
    EXPECT_FALSE(exists("empty"));

    const char* refused = "Invalid path, not directory,\r\nor directory not empty\r\n";
    for (const char* line : {"rd full", "rd nothere", "rd file.txt", "rd \\", "rd ."}) {
        const run_result result = run(line);
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_EQ(result.out, refused) << line;
    }
    run_options in_here;
    in_here.cwd = "here";
    const run_result current = run_args({"/c", "rd \\here"}, in_here);
    EXPECT_EQ(current.status, 1);
    EXPECT_EQ(current.out, refused);
    EXPECT_TRUE(exists("here"));
    EXPECT_TRUE(exists("full/x.txt"));
}

TEST_F(directory_commands, cd_shows_and_changes_the_current_directory) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("sub/deep").c_str(), 0755), 0);
    EXPECT_EQ(run("cd").out, "C:\\\r\n");
    EXPECT_EQ(run("chdir d:").out, "D:\\\r\n");

    run_options in_deep;
    in_deep.cwd = "sub/deep";
    EXPECT_EQ(run_args({"/c", "cd"}, in_deep).out, "C:\\SUB\\DEEP\r\n");
    run_options handed_state;
    handed_state.extra_env = {"TOVA_CURDIRS=D;C:\\SUB;D:\\"};
    EXPECT_EQ(run_args({"/c", "cd c:"}, handed_state).out, "C:\\SUB\r\n");
    EXPECT_EQ(run_args({"/c", "cd"}, handed_state).out, "D:\\\r\n");

    const run_result changed = run("cd sub\\deep");
    EXPECT_EQ(changed.status, 0);
    EXPECT_EQ(changed.out, "");
    // The change lasted for that interpreter only.
    EXPECT_EQ(run("cd").out, "C:\\\r\n");
    EXPECT_EQ(run("cd..").status, 1);  // the root has no parent

    EXPECT_EQ(run("cd nothere").out, "Invalid directory\r\n");
    EXPECT_EQ(run("cd nothere").status, 1);
    EXPECT_EQ(run("cd q:").out, "Invalid drive specification\r\n");
    EXPECT_EQ(run("cd q:\\x").out, "Invalid drive specification\r\n");
}

TEST_F(directory_commands, a_drive_letter_alone_changes_the_default_drive) {
    EXPECT_EQ(run("d:").status, 0);
    const run_result bad = run("q:");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "Invalid drive specification\r\n");
}

}  // namespace
