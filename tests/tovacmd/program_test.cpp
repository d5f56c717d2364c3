// Host programs: where they are found, what arguments they get, what their
// end means, and that no shell ever reads the command line.
#include <sys/stat.h>

#include <csignal>

#include "tovacmd_fixture.h"

namespace {

constexpr const char* SHOW_ARGS = "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n";

class programs : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        write_script(bin + "/showargs", SHOW_ARGS);
    }
};

TEST_F(programs, arguments_naming_entries_become_host_paths) {
    write_file("readme.txt", "x");
    write_file("x", "x");  // "/x" is a switch all the same, as is "/" alone
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    write_file("sub/inner.txt", "x");
    const run_result result = run("showargs README.TXT /x \"a b\" sub\\INNER.TXT nothere.txt *.txt C:\\ sub d: / /X");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "[" + root + "/readme.txt]\n[/x]\n[a b]\n[" + root +
                              "/sub/inner.txt]\n"
                              "[nothere.txt]\n[*.txt]\n[" +
                              root + "]\n[" + root + "/sub]\n[" + drive_d + "]\n[/]\n[/X]\n");
}

TEST_F(programs, shell_syntax_stays_plain_text) {
    const run_result result = run("showargs $(touch pwned) `touch pwned2` ;x &y && \"a|b\" \"c>d\" 'q'");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "[$(touch]\n[pwned)]\n[`touch]\n[pwned2`]\n[;x]\n[&y]\n[&&]\n[a|b]\n[c>d]\n['q']\n");
    EXPECT_EQ(entries(), std::set<std::string>{});
}

TEST_F(programs, a_file_without_its_interpreter_line_is_not_handed_to_a_shell) {
    write_file("plain", "touch pwned\n");
    ASSERT_EQ(chmod(path("plain").c_str(), 0755), 0);
    const run_result result = run("plain");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Bad command or file name\r\n");
    EXPECT_FALSE(exists("pwned"));
}

TEST_F(programs, found_by_dos_name_in_the_current_directory_before_path) {
    write_script(bin + "/tool", "echo from-path\n");
    write_script(bin + "/other", "echo other-from-path\n");
    write_script(path("tool"), "echo from-here\n");
    write_script(path("run.bat"), "echo batch\n");
    write_script(path("My Program.sh"), "echo long-name\n");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    write_script(path("sub/deep"), "echo deep\n");
    struct lookup_case {
        std::string line;
        std::string out;
    };
    const lookup_case cases[] = {
        {"tool", "from-here\n"},
        {"TOOL.EXE", "from-here\n"},
        {"Other", "other-from-path\n"},
        {"other.com", "other-from-path\n"},
        {"run", "batch\n"},
        {"sub\\deep", "deep\n"},
        {"C:\\SUB\\DEEP.EXE", "deep\n"},
        {dos_name_of("My Program.sh"), "long-name\n"},
    };
    for (const lookup_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 0) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
}

// The file a command word names in the current folder (or the folder it
// gives) is the one that runs, or nothing does: PATH is searched only when
// there is no such file, never past one that cannot run.
TEST_F(programs, a_file_of_the_command_word_runs_or_fails_before_path) {
    write_script(bin + "/date", "echo from-path\n");
    struct word_case {
        const char* file;  // made in the case's folder; a folder when content is null
        const char* content;
        mode_t mode;
        const char* line;
        int status;
        const char* out;
    };
    const word_case cases[] = {
        {"date", "x\n", 0644, "   DATE  ", 1, "Bad command or file name\r\n"},
        {"date", "#!/bin/sh\necho from-here\n", 0755, "   DATE  ", 0, "from-here\n"},
        {"date.bat", "x\n", 0644, "date", 1, "Bad command or file name\r\n"},
        {"sub/date", "x\n", 0644, "sub\\date", 1, "Bad command or file name\r\n"},
        {"date.txt", "x\n", 0644, "date", 0, "from-path\n"},
        {"date", nullptr, 0755, "date", 0, "from-path\n"},
    };
    int number = 0;
    for (const word_case& c : cases) {
        const std::string folder = "case" + std::to_string(number++);
        ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0);
        ASSERT_EQ(mkdir(path(folder + "/sub").c_str(), 0755), 0);
        const std::string file = folder + "/" + c.file;
        if (c.content == nullptr) {
            ASSERT_EQ(mkdir(path(file).c_str(), c.mode), 0);
        } else {
            write_file(file, c.content);
            ASSERT_EQ(chmod(path(file).c_str(), c.mode), 0);
        }
        run_options options;
        options.cwd = folder;
        const run_result result = run_args({"/c", c.line}, options);
        EXPECT_EQ(result.status, c.status) << c.file << ": " << c.line;
        EXPECT_EQ(result.out, c.out) << c.file << ": " << c.line;
    }
}

TEST_F(programs, a_composed_go_line_runs_the_entry_itself) {
    write_script(path("read.me"), SHOW_ARGS);
    const run_result result = run("   READ.ME  /x");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "[/x]\n");
}

TEST_F(programs, the_end_of_the_program_is_handed_on) {
    write_script(bin + "/three", "exit 3\n");
    write_script(bin + "/dies", "kill -TERM $$\n");
    EXPECT_EQ(run("three").status, 3);
    const run_result killed = run("dies");
    EXPECT_EQ(killed.signal, SIGTERM);
}

TEST_F(programs, the_child_gets_the_drive_state) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    write_script(bin + "/state", "printf '%s|%s\\n' \"$TOVA_CURDIRS\" \"$(pwd)\"\n");
    run_options in_sub;
    in_sub.cwd = "sub";
    const run_result result = run_args({"/c", "state"}, in_sub);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "C;C:\\SUB;D:\\|" + root + "/sub\n");
}

}  // namespace
