// "<", ">", ">>" by DOS name, and pipes between stages.
#include <unistd.h>

#include "tovacmd_fixture.h"

namespace {

class redirection : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        write_script(bin + "/upcase", "exec tr a-z A-Z\n");
        write_script(bin + "/count", "exec wc -c\n");
    }
};

TEST_F(redirection, output_creates_truncates_and_appends) {
    EXPECT_EQ(run("echo first > OUT.TXT").status, 0);
    EXPECT_EQ(read_file("out.txt"), "first \r\n");
    EXPECT_EQ(run("echo second>out.txt").status, 0);
    EXPECT_EQ(read_file("out.txt"), "second\r\n");
    EXPECT_EQ(run("echo third >>out.txt").status, 0);
    EXPECT_EQ(read_file("out.txt"), "second\r\nthird \r\n");  // the blank before ">" is ECHO's
    EXPECT_EQ(run("dir > d:\\list.txt").status, 0);
    EXPECT_TRUE(contains(read_file("../d/list.txt"), " Directory of C:\\"));
    // Messages go where the output goes.
    EXPECT_EQ(run("type nothere.txt > err.txt").out, "");
    EXPECT_EQ(read_file("err.txt"), "File not found\r\n");
    EXPECT_EQ(run("ver > nul").out, "");
    // A file typed onto its own end is read as long as it was: once.
    const run_result itself = run("type out.txt >> out.txt");
    EXPECT_EQ(itself.status, 0);
    EXPECT_EQ(read_file("out.txt"), "second\r\nthird \r\nsecond\r\nthird \r\n");
}

TEST_F(redirection, input_feeds_a_program) {
    write_file("words.txt", "some words\n");
    const run_result result = run("upcase < words.txt");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "SOME WORDS\n");
}

TEST_F(redirection, failures_run_nothing) {
    struct failure_case {
        const char* line;
        const char* out;
    };
    const failure_case cases[] = {
        {"upcase < nothere.txt", "File not found\r\n"},
        {"echo x > nope\\out.txt", "Path not found\r\n"},
        {"echo x > q:out.txt", "Invalid drive specification\r\n"},
        {"echo x > bad|name", "Bad command or file name\r\n"},
        {"echo x >", "File creation error\r\n"},
    };
    for (const failure_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    EXPECT_FALSE(exists("nope"));
}

TEST_F(redirection, a_pipe_joins_internal_commands_and_programs) {
    write_file("readme.txt", "piped text\n");
    const run_result typed = run("type readme.txt | upcase");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.out, "PIPED TEXT\n");

    const run_result chain = run("echo abc| upcase |count");
    EXPECT_EQ(chain.status, 0);
    EXPECT_EQ(chain.out, "5\n");  // "ABC" and CR LF

    EXPECT_EQ(run("echo to file | upcase > up.txt").out, "");
    EXPECT_EQ(read_file("up.txt"), "TO FILE \r\n");

    // A stage that stops reading early does not hold up the one before it.
    write_file("big.txt", std::string(4 << 20, 'b'));
    write_script(bin + "/first", "exec head -c 3\n");
    const run_result early = run("type big.txt | first");
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.out, "bbb");

    // The status is the last stage's.
    EXPECT_EQ(run("type nothere.txt | count").status, 0);
    EXPECT_EQ(run("echo x | type nothere.txt").status, 1);
}

// Started with a standard descriptor closed, a file opened for a
// redirection must not land on it and be lost.
TEST_F(redirection, holds_when_a_standard_descriptor_is_closed) {
    write_file("a.txt", "a file\n");
    struct closed_case {
        int closed_fd;
        const char* line;
        const char* out;      // on standard output, when it is open
        const char* written;  // the host file "c.txt" afterwards, "" for none
    };
    const closed_case cases[] = {
        {0, "upcase < A.TXT", "A FILE\n", ""},         {0, "type A.TXT | upcase", "A FILE\n", ""},
        {1, "echo hi > C.TXT", "", "hi \r\n"},  // the blank before ">" is ECHO's
        {1, "upcase < A.TXT > C.TXT", "", "A FILE\n"}, {2, "type A.TXT >> C.TXT", "", "a file\n"},
    };
    for (const closed_case& c : cases) {
        run_options options;
        options.closed_fd = c.closed_fd;
        const run_result result = run_args({"/c", c.line}, options);
        EXPECT_EQ(result.status, 0) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
        EXPECT_EQ(exists("c.txt") ? read_file("c.txt") : std::string(), c.written) << c.line;
        unlink(path("c.txt").c_str());
    }
}

}  // namespace
