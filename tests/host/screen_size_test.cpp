// A terminal too small for the screen ends the program before anything is
// drawn, with a message on standard error and status 2.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dos/dos.h"
#include "support/process.h"

namespace {

struct outcome {
    int status;
    std::string terminal_output;
    std::string error_output;
};

// Starts the machine in a child whose standard output is a terminal of the
// given size; the child writes a marker if the start went on.
outcome start_on_terminal(unsigned short lines, unsigned short columns) {
    int errors[2];
    EXPECT_EQ(pipe(errors), 0);
    winsize size{};
    size.ws_row = lines;
    size.ws_col = columns;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        dup2(errors[1], 2);
        char arg0[] = "tova";
        char* argv[] = {arg0, nullptr};
        dos_start(1, argv);
        dos_write("started", 7);
        dos_exit(0);
    }
    close(errors[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    std::string err;
    while ((n = read(errors[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    close(errors[0]);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

}  // namespace

TEST(screen_size, too_small_terminal_ends_with_status_2_before_drawing) {
    struct size_case {
        unsigned short lines, columns;
    } cases[] = {{22, 80}, {25, 78}, {10, 40}};
    for (const auto& c : cases) {
        outcome o = start_on_terminal(c.lines, c.columns);
        EXPECT_EQ(o.status, 2) << c.lines << "x" << c.columns;
        EXPECT_EQ(o.terminal_output.find("started"), std::string::npos);
        EXPECT_NE(o.error_output.find("needs at least 23 of 79"), std::string::npos) << o.error_output;
        EXPECT_EQ(o.error_output.find('\n'), o.error_output.size() - 1) << "one line";
    }
}

TEST(screen_size, large_enough_or_unknown_size_goes_on) {
    struct size_case {
        unsigned short lines, columns;
    } cases[] = {{23, 79}, {25, 80}, {0, 0}};
    for (const auto& c : cases) {
        outcome o = start_on_terminal(c.lines, c.columns);
        EXPECT_TRUE(support::ended_quietly(o.status, o.error_output)) << c.lines << "x" << c.columns;
        EXPECT_NE(o.terminal_output.find("started"), std::string::npos);
    }
}
