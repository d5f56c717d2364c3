// Output reaches the terminal in one write per key: what a key draws is
// buffered and written out when the next key is awaited. Counted with
// strace over a run fed through a pipe.
#include <sys/wait.h>

#include <regex>

#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

constexpr int MOVE_PAIRS = 500;

class e2e_output : public tova_test {
protected:
    // Runs tova under strace in drive C:, keys on a pipe; the trace file's
    // text, and the exit status in *status.
    std::string traced_run(const std::vector<std::string>& strace_options, const std::string& keys, int* status) {
        std::string trace = dir.path("session/trace.txt");
        std::vector<std::string> argv = {"sh",
                                         "-c",
                                         "cd \"$1\" && shift && exec \"$@\"",
                                         "sh",
                                         drive_c(),
                                         "env",
                                         "-i",
                                         "PATH=/usr/bin:/bin",
                                         "TZ=UTC0",
                                         "TOVA_DRIVES=" + drives_variable(),
                                         "strace",
                                         "-o",
                                         trace};
        argv.insert(argv.end(), strace_options.begin(), strace_options.end());
        argv.push_back(TOVA_PATH);
        std::string output;
        *status = run_program(argv, &output, keys);
        return support::read_file(trace);
    }
};

TEST_F(e2e_output, one_write_per_key_over_a_thousand_cursor_moves) {
    int probe = run_program({"strace", "-o", "/dev/null", "/bin/true"});
    if (!WIFEXITED(probe) || WEXITSTATUS(probe) != 0)
        GTEST_SKIP() << "strace is missing or cannot trace here (tools/deps test installs it)";

    dir.make_file("c/left.txt", 1, utc(2000, 3, 1, 0, 0, 0));
    // An alias: its host name goes on the status line and off again.
    dir.make_file("c/right side.txt", 2, utc(2000, 3, 1, 0, 0, 0));
    // Every key moves the cursor, so every key draws.
    std::string keys;
    for (int i = 0; i < MOVE_PAIRS; ++i) keys += "64";
    const int moves = static_cast<int>(keys.size());
    keys += "q";

    int status = 0;
    std::string trace = traced_run({"-f", "-e", "trace=write"}, keys, &status);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::regex to_stdout(R"(^(\[pid +\d+\] |\d+ +)?write\(1,)");
    int writes = 0;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, to_stdout)) ++writes;
    }
    // The start-up screen, written when the first key is awaited; then one
    // write per key: a move's output when the next key is awaited, the
    // quit's at the exit.
    const int key_count = moves + 1;
    EXPECT_EQ(writes, 1 + key_count) << trace.substr(0, 2000);
    std::printf("[ figure   ] %d keys (%d moves and q): %d writes to standard output\n", key_count, moves, writes);

    // The same run summarised by strace -c, all descriptors together.
    std::string summary = traced_run({"-f", "-c", "-e", "trace=write"}, keys, &status);
    std::smatch m;
    const std::regex write_row(R"(^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(\d+\s+)?write\s*$)");
    std::istringstream rows(summary);
    for (std::string row; std::getline(rows, row);) {
        if (std::regex_search(row, m, write_row)) {
            std::printf("[ figure   ] strace -f -c -e trace=write: %s write calls in all\n", m[1].str().c_str());
            RecordProperty("write_calls_all_descriptors", m[1].str());
        }
    }
    RecordProperty("write_calls_stdout", writes);
}

}  // namespace
}  // namespace e2e
