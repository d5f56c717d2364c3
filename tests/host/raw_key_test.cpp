// The one raw key read of a program that otherwise leaves the terminal in
// its own modes: one key without Enter, and the modes it found given back
// however the read ends, the handlers it put in place taken away again.
#include <gtest/gtest.h>

#include "console_harness.h"
#include "host/terminal_modes.h"

namespace {

using namespace console_harness;

// Whether the break key's action is the one found before the read.
std::string break_action() {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    return current.sa_handler == SIG_DFL ? "default" : "changed";
}

TEST(raw_key, one_key_without_enter_then_the_modes_found) {
    pty term;
    pipe_pair results = make_pipe();
    child_process child([&] {
        term.attach_in_child();
        close(results.read_end);
        // Modes a program might have set for itself: the read comes back to these.
        termios own = term.start_modes;
        own.c_lflag &= ~static_cast<tcflag_t>(ECHOE);
        tcsetattr(0, TCSANOW, &own);
        report(results.write_end, std::to_string(host::terminal::read_key()));
        termios after{};
        tcgetattr(0, &after);
        report(results.write_end, after.c_lflag == own.c_lflag && after.c_iflag == own.c_iflag ? "same" : "other");
        report(results.write_end, break_action());
    });
    close_fd(results.write_end);
    ASSERT_TRUE(term.wait_until(&pty::in_key_mode));
    // Ctrl-S is a key, not a frozen screen.
    term.type("\x13");
    EXPECT_EQ(read_lines(results.read_end, 3), (std::vector<std::string>{"19", "same", "default"}));
    EXPECT_EQ(child.wait(), "exit 0");
    close_fd(results.read_end);
}

// A stop during the read hands the shell its terminal in the modes the
// program had; the continue takes key mode again for the rest of the read.
TEST(raw_key, a_stop_during_the_read_hands_the_terminal_back) {
    foreground_job job([](int report_fd) {
        report(report_fd, std::to_string(host::terminal::read_key()));
        report(report_fd, break_action());
    });
    ASSERT_GT(job.program, 0);
    ASSERT_TRUE(job.term.wait_until(&pty::in_key_mode));
    kill(job.program, SIGTSTP);
    EXPECT_TRUE(job.stopped_in_start_modes());
    ASSERT_TRUE(job.continued_in_key_mode());
    job.term.type("k");
    EXPECT_EQ(read_lines(job.results.read_end, 2), (std::vector<std::string>{"107", "default"}));
    EXPECT_TRUE(job.term.wait_until(&pty::at_start_modes));
    EXPECT_EQ(job.leader.wait(), "exit 0");
}

}  // namespace
