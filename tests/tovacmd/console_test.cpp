// ECHO, CLS, VER, the invocation and the unknown word.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tovacmd_fixture.h"

namespace {

class console_commands : public tovacmd_test {};

TEST_F(console_commands, echo_writes_its_text_with_a_dos_line_end) {
    struct echo_case {
        const char* line;
        const char* out;
    };
    const echo_case cases[] = {
        {"echo hello world", "hello world\r\n"},
        {"ECHO   spaced  out", "  spaced  out\r\n"},
        {"echo.", "\r\n"},
        {"echo", "ECHO is on\r\n"},
        {"echo   ", "ECHO is on\r\n"},
        {"echo off", ""},
        {"echo $(touch pwned) & ; `id`", "$(touch pwned) & ; `id`\r\n"},
    };
    for (const echo_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 0) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    EXPECT_FALSE(exists("pwned"));
}

TEST_F(console_commands, cls_and_ver) {
    EXPECT_EQ(run("cls").out, "\x1b[2J\x1b[H");
    const run_result version = run("VER");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "\r\nTovacmd Version 0.5\r\n\r\n");
}

TEST_F(console_commands, takes_the_text_as_one_or_several_arguments) {
    EXPECT_EQ(run_args({"/c", "echo", "one", "two"}).out, "one two\r\n");
    EXPECT_EQ(run_args({"/C", "echo one"}).out, "one\r\n");
    EXPECT_EQ(run_args({"/cecho", "glued"}).out, "glued\r\n");
    const run_result empty = run_args({"/c", "   "});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    const run_result usage = run_args({});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.out, "Usage: tovacmd /c command\r\n");
}

TEST_F(console_commands, output_that_cannot_be_written_is_a_failure) {
    const pid_t child = fork();
    if (child == 0) {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, STDOUT_FILENO) < 0) {
            _exit(99);
        }
        execl(TOVACMD_PATH, TOVACMD_PATH, "/c", "ver", static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(console_commands, an_unknown_word_is_a_bad_command) {
    write_file("notes.txt", "x");  // exists but cannot run
    for (const char* line : {"frobnicate", "notes.txt", "nope\\x", "q:prog", "dir | ", "/x", "\"echo\" hi"}) {
        const run_result result = run(line);
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_EQ(result.out, "Bad command or file name\r\n") << line;
    }
}

}  // namespace
