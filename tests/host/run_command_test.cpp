// run_command against a small recording interpreter: what reaches it, in
// which terminal mode and directory, and the status that comes back.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console_harness.h"
#include "host_fs/drives.h"
#include "support/temp_tree.h"

namespace {

using namespace console_harness;

// Records its arguments, TOVA_CURDIRS and its directory, then does what
// the command text asks.
const char* const INTERPRETER = R"SH(#!/bin/sh
{
  printf 'argc=%s\n' "$#"
  for a in "$@"; do printf '<%s>\n' "$a"; done
  printf 'curdirs=%s\n' "${TOVA_CURDIRS-unset}"
  printf 'pwd=%s\n' "$(pwd -P)"
} > "$TEST_RECORD"
case "$2" in
  "exit "*) exit "${2#exit }" ;;
  "signal "*) kill -"${2#signal }" $$ ;;
  "interrupt parent") kill -INT "$PPID"; exit 4 ;;
  "read line") IFS= read -r line; printf 'line=%s\n' "$line" >> "$TEST_RECORD" ;;
  "modes") stty -a >> "$TEST_RECORD" 2>&1 ;;
  "print "*) printf '%s' "${2#print }" ;;
esac
exit 0
)SH";

struct run_command_test : ::testing::Test {
    support::temp_tree tree{"tova-run-command-"};
    std::string dir = tree.root();
    std::string interpreter = dir + "/fakecmd";
    std::string record = dir + "/record";

    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        support::write_file(interpreter, INTERPRETER, 0755);
    }

    std::string recorded() const { return support::read_file(record); }
    bool recorded_at_all() const { return std::filesystem::exists(record); }

    // In a child: working directory dir, COMSPEC the recording interpreter,
    // the machine started; then body, whose reports come back as lines.
    std::vector<std::string> in_program(const std::function<void(int)>& body, size_t reports,
                                        std::string* ended = nullptr) {
        pipe_pair results = make_pipe();
        child_process child([&] {
            close(results.read_end);
            if (chdir(dir.c_str()) != 0) _exit(99);
            setenv("COMSPEC", interpreter.c_str(), 1);
            setenv("TEST_RECORD", record.c_str(), 1);
            start_machine();
            body(results.write_end);
            dos_exit(0);
        });
        close_fd(results.write_end);
        std::vector<std::string> lines = read_lines(results.read_end, reports);
        std::string how = child.wait();
        if (ended) *ended = how;
        close_fd(results.read_end);
        return lines;
    }
};

std::string run_report(const std::string& text) {
    uint16_t status = dos_run_command(text.c_str());
    return std::to_string(status) + (dos_interpreter_missing() ? " missing" : "");
}

TEST_F(run_command_test, status_is_exit_code_low_and_signal_high) {
    struct {
        const char* text;
        int status;
    } cases[] = {
        {"exit 0", 0},        {"exit 1", 1},          {"exit 3", 3},        {"exit 255", 255},
        {"signal 9", 9 << 8}, {"signal 15", 15 << 8}, {"signal 2", 2 << 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(in_program([&](int out) { report(out, run_report(c.text)); }, 1),
                  std::vector<std::string>{std::to_string(c.status)});
    }
}

TEST_F(run_command_test, text_reaches_the_interpreter_exactly_and_no_shell_reads_it) {
    const std::string text = "print  a  \"b c\" ; $(touch pwned) `touch pwned2` 'q' \\ * | more > x & y";
    pipe_pair out = make_pipe();
    std::string ended;
    std::vector<std::string> got = in_program(
        [&](int results) {
            dup2(out.write_end, 1);
            report(results, run_report(text + "     "));
        },
        1, &ended);
    close_fd(out.write_end);
    EXPECT_EQ(got, std::vector<std::string>{"0"});
    EXPECT_EQ(ended, "exit 0");
    std::string expected_record = "argc=2\n</c>\n<" + text + ">\n";
    EXPECT_EQ(recorded().substr(0, expected_record.size()), expected_record);
    EXPECT_EQ(read_output(out.read_end, SIZE_MAX), text.substr(6));
    for (const char* made : {"pwned", "pwned2", "x", "more", "y"}) {
        EXPECT_FALSE(std::filesystem::exists(dir + "/" + made)) << made;
    }
    close_fd(out.read_end);
}

TEST_F(run_command_test, leading_blanks_stay_and_trailing_blanks_go) {
    in_program([&](int out) { report(out, run_report("   spaced  out   ")); }, 1);
    EXPECT_NE(recorded().find("\n<   spaced  out>\n"), std::string::npos) << recorded();
}

TEST_F(run_command_test, a_text_longer_than_123_characters_starts_nothing) {
    std::string longest = "plain " + std::string(117, 'x');
    ASSERT_EQ(longest.size(), 123u);
    EXPECT_EQ(in_program([&](int out) { report(out, run_report(longest + "    ")); }, 1),
              std::vector<std::string>{"0"});
    EXPECT_NE(recorded().find("<" + longest + ">"), std::string::npos);

    std::filesystem::remove(record);
    std::vector<std::string> got = in_program([&](int out) { report(out, run_report(longest + "y")); }, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0], "0");
    EXPECT_EQ(got[0].find("missing"), std::string::npos);
    EXPECT_FALSE(recorded_at_all());
}

TEST_F(run_command_test, a_missing_interpreter_is_told_apart_from_other_failures) {
    std::string plain_file = dir + "/plain";
    std::ofstream(plain_file) << "not a program\n";
    chmod(plain_file.c_str(), 0644);
    struct {
        const char* name;
        std::string comspec;
        bool missing;
    } cases[] = {
        {"no such file", dir + "/absent/tovacmd", true},
        {"a file in the path", plain_file + "/tovacmd", true},
        {"empty", "", true},
        {"not executable", plain_file, false},
        {"a directory", dir, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got = in_program(
            [&](int out) {
                setenv("COMSPEC", c.comspec.c_str(), 1);
                report(out, run_report("exit 0"));
                // Cleared before each start: a refused text, then a good run.
                report(out, run_report(std::string(124, 'z')));
                setenv("COMSPEC", interpreter.c_str(), 1);
                setenv("COMSPEC", c.comspec.c_str(), 1);
                run_report("exit 0");
                setenv("COMSPEC", interpreter.c_str(), 1);
                report(out, run_report("exit 0"));
            },
            3);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_NE(got[0].substr(0, 2), "0 ");
        EXPECT_NE(got[0], "0");
        EXPECT_EQ(got[0].find("missing") != std::string::npos, c.missing) << got[0];
        EXPECT_EQ(got[1].find("missing"), std::string::npos);
        EXPECT_EQ(got[2], "0");
    }
}

TEST_F(run_command_test, an_unset_comspec_is_a_missing_interpreter) {
    EXPECT_EQ(in_program(
                  [&](int out) {
                      unsetenv("COMSPEC");
                      report(out, run_report("exit 0"));
                  },
                  1),
              std::vector<std::string>{"65535 missing"});
    EXPECT_FALSE(recorded_at_all());
}

// COMSPEC is taken once, at start: unset, the tovacmd beside the program;
// an absolute path as it is; a bare name looked up in PATH's absolute
// folders; never a file of the working directory, which is the folder
// being browsed.
TEST_F(run_command_test, comspec_is_resolved_once_at_start) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string program(self, static_cast<size_t>(n));
    std::string beside = program.substr(0, program.rfind('/')) + "/tovacmd";
    const std::string bin = dir + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    support::write_file(bin + "/goodcmd", INTERPRETER, 0755);
    support::write_file(dir + "/goodcmd", INTERPRETER, 0755);  // beside fakecmd, in the working directory
    const std::string shadow = dir + "/shadow";
    ASSERT_EQ(mkdir(shadow.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((shadow + "/goodcmd").c_str(), 0755), 0);  // a folder of that name, searchable
    struct {
        const char* name;
        const char* before;  // nullptr: unset
        std::string path;    // PATH at start
        std::string after;
    } cases[] = {
        {"unset", nullptr, bin, beside},
        {"absolute", "/opt/dos/command.com", bin, "/opt/dos/command.com"},
        {"empty stays empty", "", bin, ""},
        {"a bare name on PATH", "goodcmd", "/nonexistent:" + bin, bin + "/goodcmd"},
        {"relative PATH folders passed over", "goodcmd", ".::" + bin, bin + "/goodcmd"},
        {"a folder of that name passed over", "goodcmd", shadow + ":" + bin, bin + "/goodcmd"},
        {"only in the working directory", "fakecmd", ".:" + bin, ""},
        {"a relative path", "./fakecmd", bin, ""},
        {"a path below the working directory", "bin/goodcmd", bin, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pipe_pair results = make_pipe();
        child_process child([&] {
            close(results.read_end);
            if (chdir(dir.c_str()) != 0) _exit(99);
            setenv("PATH", c.path.c_str(), 1);
            if (c.before) {
                setenv("COMSPEC", c.before, 1);
            } else {
                unsetenv("COMSPEC");
            }
            start_machine();
            const char* now = getenv("COMSPEC");
            report(results.write_end, now ? std::string("=") + now : "unset");
            dos_exit(0);
        });
        close_fd(results.write_end);
        EXPECT_EQ(read_lines(results.read_end, 1), std::vector<std::string>{"=" + c.after});
        EXPECT_EQ(child.wait(), "exit 0");
        close_fd(results.read_end);
    }
}

TEST_F(run_command_test, the_child_gets_the_drive_state_and_the_working_directory) {
    std::vector<std::string> got = in_program(
        [&](int out) {
            // A value inherited from a parent of ours must not reach the child.
            setenv("TOVA_CURDIRS", "Z;Z:\\STALE", 1);
            report(out, host_fs::curdirs_for_child());
            report(out, run_report("exit 0"));
        },
        2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], "0");
    EXPECT_FALSE(got[0].empty());
    EXPECT_NE(recorded().find("\ncurdirs=" + got[0] + "\n"), std::string::npos) << recorded();
    EXPECT_NE(recorded().find("\npwd=" + dir + "\n"), std::string::npos) << recorded();
}

TEST_F(run_command_test, pending_output_is_written_before_the_child_starts) {
    pipe_pair out = make_pipe();
    in_program(
        [&](int results) {
            dup2(out.write_end, 1);
            dos_write("before|", 7);
            dos_run_command("print child");
            dos_write("|after", 6);
            report(results, "done");
        },
        1);
    close_fd(out.write_end);
    EXPECT_EQ(read_output(out.read_end, SIZE_MAX), "before|child|after");
    close_fd(out.read_end);
}

TEST_F(run_command_test, the_child_reads_input_where_the_program_left_off) {
    pipe_pair in = make_pipe();
    write_all(in.write_end, "first\nsecond\nthird\n");
    close_fd(in.write_end);
    std::vector<std::string> got = in_program(
        [&](int out) {
            dup2(in.read_end, 0);
            char line[20];
            dos_read_line(line, sizeof line);
            report(out, line);
            dos_run_command("read line");
            dos_read_line(line, sizeof line);
            report(out, line);
        },
        2);
    close_fd(in.read_end);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "third"}));
    EXPECT_NE(recorded().find("\nline=second\n"), std::string::npos) << recorded();
}

TEST_F(run_command_test, ctrl_c_belongs_to_the_child_while_it_runs) {
    std::string ended;
    std::vector<std::string> got = in_program(
        [&](int out) {
            report(out, run_report("interrupt parent"));
            // Afterwards a break ends the program again.
            raise(SIGINT);
            report(out, "survived");
        },
        2, &ended);
    EXPECT_EQ(got, std::vector<std::string>{"4"});
    EXPECT_EQ(ended, "signal " + std::to_string(SIGINT));
}

TEST_F(run_command_test, the_child_gets_the_terminal_in_its_normal_modes) {
    pty term;
    pipe_pair results = make_pipe();
    child_process child([&] {
        term.attach_in_child();
        close(results.read_end);
        if (chdir(dir.c_str()) != 0) _exit(99);
        setenv("COMSPEC", interpreter.c_str(), 1);
        setenv("TEST_RECORD", record.c_str(), 1);
        start_machine();
        report(results.write_end, key_text(dos_read_key()));
        report(results.write_end, run_report("modes"));
        report(results.write_end, key_text(dos_read_key()));
        report(results.write_end, key_text(dos_read_key()));
        dos_exit(0);
    });
    close_fd(results.write_end);
    ASSERT_TRUE(term.wait_until(&pty::in_key_mode));
    term.type("a");
    EXPECT_EQ(read_lines(results.read_end, 2), (std::vector<std::string>{"97", "0"}));
    std::string modes = recorded();
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    // Key mode again for the next key.
    ASSERT_TRUE(term.wait_until(&pty::in_key_mode));
    term.type("\x1bOB");
    EXPECT_EQ(read_lines(results.read_end, 2), (std::vector<std::string>{"0", "80"}));
    EXPECT_EQ(child.wait(), "exit 0");
    EXPECT_TRUE(term.at_start_modes());
    close_fd(results.read_end);
}

}  // namespace
