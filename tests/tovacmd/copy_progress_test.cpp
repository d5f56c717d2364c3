// The progress line of a long COPY: shown on a terminal while the copy
// runs, rewritten in place and taken away before any other text, so that
// what stays on the screen is DOS's text alone; never in a pipe or a file.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <regex>

#include "support/process.h"
#include "support/pty.h"
#include "tovacmd_fixture.h"

namespace {

constexpr size_t MIB = size_t{1} << 20;
// 64 KiB chunks, each followed by this wait: 3 MiB take about a second.
const std::string SLOW_COPY = "TOVA_TEST_COPY_PAUSE_MS=20";
// Copied of the total, percent, rate.
const std::regex PROGRESS_LINE(R"(\r[0-9.]+ (B|KiB|MiB) of ([0-9.]+ MiB) +([0-9]+)%  [0-9.]+ (B|KiB|MiB)/s)");

// The lines a terminal shows after the bytes: a CR goes back to the start
// of the line, a character writes over what stood there. Trailing blanks
// are left out, and the empty line after the last line end.
std::vector<std::string> screen_lines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (const char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

std::string pattern_bytes(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 251);
    return bytes;
}

struct terminal_run {
    run_result result;
    std::string screen;  // every byte written to the terminal
    long long took_ms = 0;
};

class copy_progress : public tovacmd_test {
protected:
    // tovacmd /c TEXT with its standard input and output on a terminal that
    // passes bytes as they are written (no CR added before a line end).
    terminal_run run_on_terminal(const std::string& text) {
        terminal_run run;
        support::pty term;
        if (!term.usable()) {
            ADD_FAILURE() << "no pseudo-terminal";
            return run;
        }
        termios modes = term.modes();
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(term.slave, TCSANOW, &modes);
        fcntl(term.master, F_SETFL, fcntl(term.master, F_GETFL) | O_NONBLOCK);
        run_options options;
        options.terminal = term.name;
        options.output_to_terminal = true;
        options.extra_env = {SLOW_COPY};
        const long long began = support::now_ms();
        running_child child = start({"/c", text}, options);
        // The test keeps the slave open, so what the child wrote waits on
        // the master after it has gone; read it as it comes all the same.
        for (;;) {
            drain(term.master, &run.screen);
            pollfd ready = {child.output, POLLIN, 0};
            if (poll(&ready, 1, 20) > 0) break;  // the pipe ended: the child is gone
        }
        run.result = finish(&child);
        run.took_ms = support::now_ms() - began;
        drain(term.master, &run.screen);
        return run;
    }

    static void drain(int fd, std::string* out) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            out->append(buffer, static_cast<size_t>(n));
        }
    }

    run_result run_slow_in_pipe(const std::string& text) {
        run_options options;
        options.extra_env = {SLOW_COPY};
        return run_args({"/c", text}, options);
    }
};

// What the progress lines said, in order: the percent of each, each of the
// total given.
std::vector<int> shown_percents(const std::string& screen, const std::string& total) {
    std::vector<int> percents;
    for (std::sregex_iterator it(screen.begin(), screen.end(), PROGRESS_LINE), end; it != end; ++it) {
        EXPECT_EQ((*it)[2].str(), total);
        percents.push_back(std::stoi((*it)[3].str()));
    }
    return percents;
}

TEST_F(copy_progress, a_long_copy_on_a_terminal_shows_its_progress_and_leaves_only_dos_text) {
    const std::string content = pattern_bytes(3 * MIB, 7);
    write_file("big.bin", content);
    const terminal_run run = run_on_terminal("copy BIG.BIN D:");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(read_file("../d/big.bin"), content);

    const std::vector<int> percents = shown_percents(run.screen, "3.0 MiB");
    ASSERT_FALSE(percents.empty()) << run.screen;
    for (size_t i = 0; i < percents.size(); ++i) {
        EXPECT_LE(percents[i], 100);
        if (i > 0) {
            EXPECT_GE(percents[i], percents[i - 1]);
        }
    }
    // Nothing before half a second, then at most one line a quarter second.
    EXPECT_LE(static_cast<long long>(percents.size()), (run.took_ms - 500) / 250 + 1) << run.screen;
    // No sequence a plain terminal would show as text.
    EXPECT_EQ(run.screen.find('\x1b'), std::string::npos);
    // Taken away whole: the screen holds DOS's line and nothing else.
    EXPECT_EQ(screen_lines(run.screen), (std::vector<std::string>{"        1 file(s) copied"})) << run.screen;
    EXPECT_EQ(run.screen.substr(run.screen.size() - 2), "\r\n");
}

// The names a batch lists come out on lines of their own, the progress
// line taken away before each. The line counts the whole batch; it shows
// while the first file is copied, which takes more than half a second.
TEST_F(copy_progress, names_of_a_batch_stand_on_clean_lines) {
    write_file("a.bin", pattern_bytes(2 * MIB, 1));
    write_file("b.bin", pattern_bytes(2 * MIB, 2));
    const terminal_run run = run_on_terminal("copy *.BIN D:");
    EXPECT_EQ(run.result.status, 0);
    const std::vector<int> percents = shown_percents(run.screen, "4.0 MiB");
    ASSERT_FALSE(percents.empty()) << run.screen;
    EXPECT_LE(percents.front(), 50) << "first shown after the first file";
    const std::vector<std::string> lines = screen_lines(run.screen);
    ASSERT_EQ(lines.size(), 3u) << run.screen;
    EXPECT_EQ(lines[2], "        2 file(s) copied");
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.begin() + 2), (std::set<std::string>{"A.BIN", "B.BIN"}));
}

// Into a pipe, and on a terminal whose command sends its output to a file,
// the same slow copy writes DOS's text alone.
TEST_F(copy_progress, a_pipe_or_a_file_gets_no_progress_line) {
    const std::string content = pattern_bytes(3 * MIB, 3);
    write_file("big.bin", content);
    const run_result piped = run_slow_in_pipe("copy BIG.BIN D:");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, "        1 file(s) copied\r\n");
    EXPECT_EQ(read_file("../d/big.bin"), content);

    const terminal_run redirected = run_on_terminal("copy BIG.BIN D:AGAIN.BIN > LOG.TXT");
    EXPECT_EQ(redirected.result.status, 0);
    EXPECT_EQ(redirected.screen, "");
    EXPECT_EQ(read_file("log.txt"), "        1 file(s) copied\r\n");
    EXPECT_EQ(read_file("../d/again.bin"), content);
}

}  // namespace
