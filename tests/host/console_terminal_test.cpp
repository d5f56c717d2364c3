// The terminal is never left in key mode: signals that end the program
// restore it first, a stop hands it back and a continue takes it again.
#include <gtest/gtest.h>

#include "console_harness.h"
#include "host/terminal_modes_for_tests.h"

namespace {

using namespace console_harness;

// The signal a test delivers from inside the first change of the modes,
// between the change and its record.
int signal_inside_change = 0;

void raise_inside_change() {
    int sig = signal_inside_change;
    signal_inside_change = 0;
    if (sig) raise(sig);
}

struct waiting_for_keys {
    pty term;
    pipe_pair results = make_pipe();
    child_process process;

    explicit waiting_for_keys(int ignored_signal = 0, int raised_inside_change = 0) {
        process.start([&] {
            term.attach_in_child();
            close(results.read_end);
            if (ignored_signal) signal(ignored_signal, SIG_IGN);
            signal_inside_change = raised_inside_change;
            host::terminal::mode_change_seam = raise_inside_change;
            start_machine();
            for (;;) {
                int code = dos_read_key();
                report(results.write_end, key_text(code));
                if (code == DOS_END_OF_INPUT) break;
            }
            dos_exit(0);
        });
        close_fd(results.write_end);
    }
    ~waiting_for_keys() { close_fd(results.read_end); }
};

TEST(console_terminal, ending_signals_restore_the_terminal_first) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        waiting_for_keys child;
        ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
        kill(child.process.pid(), sig);
        EXPECT_EQ(child.process.wait(), "signal " + std::to_string(sig));
        EXPECT_TRUE(child.term.at_start_modes());
    }
}

// However close to the change of the modes a signal comes, the record
// already says what the terminal has, so the handler restores it.
TEST(console_terminal, an_ending_signal_inside_the_change_of_modes_still_restores) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        waiting_for_keys child(0, sig);
        EXPECT_EQ(child.process.wait(), "signal " + std::to_string(sig));
        EXPECT_TRUE(child.term.at_start_modes());
    }
}

// With stop_inside_change the program stops itself from inside its first
// change of the modes instead of being sent the stop.
void stop_and_continue(bool stop_inside_change) {
    foreground_job job([&](int report_fd) {
        signal_inside_change = stop_inside_change ? SIGTSTP : 0;
        host::terminal::mode_change_seam = raise_inside_change;
        start_machine();
        for (;;) {
            int code = dos_read_key();
            report(report_fd, key_text(code));
            if (code == DOS_END_OF_INPUT) break;
        }
        dos_exit(0);
    });
    ASSERT_GT(job.program, 0);
    if (!stop_inside_change) {
        ASSERT_TRUE(job.term.wait_until(&pty::in_key_mode));
        kill(job.program, SIGTSTP);
    }
    EXPECT_TRUE(job.stopped_in_start_modes());
    ASSERT_TRUE(job.continued_in_key_mode());
    job.term.type("\x1b[A");
    EXPECT_EQ(read_lines(job.results.read_end, 2), (std::vector<std::string>{"0", "72"}));
    kill(job.program, SIGKILL);
    EXPECT_EQ(job.leader.wait(), "exit 0");
}

TEST(console_terminal, a_stop_hands_the_terminal_back_and_a_continue_takes_it_again) { stop_and_continue(false); }

TEST(console_terminal, a_stop_inside_the_change_of_modes_hands_the_terminal_back_too) { stop_and_continue(true); }

TEST(console_terminal, a_signal_the_invoker_ignores_stays_ignored) {
    waiting_for_keys child(SIGHUP);
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    kill(child.process.pid(), SIGHUP);
    child.term.type("a");
    EXPECT_EQ(read_lines(child.results.read_end, 1), std::vector<std::string>{"97"});
}

TEST(console_terminal, input_is_left_alone_when_it_is_no_terminal) {
    // The terminal is standard output only: key reads must not touch it.
    pty term;
    pipe_pair in = make_pipe();
    child_process child([&] {
        term.attach_in_child();
        dup2(in.read_end, 0);
        close(in.write_end);
        start_machine();
        dos_read_key();
        dos_exit(dos_read_key() == DOS_END_OF_INPUT ? 0 : 1);
    });
    close_fd(in.read_end);
    // Blocked in its key read: any change of modes is made by now.
    ASSERT_TRUE(support::wait_blocked(child.pid()));
    EXPECT_TRUE(term.at_start_modes());
    write_all(in.write_end, "a");
    close_fd(in.write_end);
    EXPECT_EQ(child.wait(), "exit 0");
    EXPECT_TRUE(term.at_start_modes());
}

}  // namespace
