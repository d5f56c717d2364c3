// The terminal is never left in key mode: signals that end the program
// restore it first, a stop hands it back and a continue takes it again.
#include <gtest/gtest.h>

#include "console_harness.h"
#include "dos/posix/terminal.h"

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
            terminal::mode_change_seam = raise_inside_change;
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

// A stop takes effect only in a process group that a shell could
// continue: the session leader plays the shell and runs the program in a
// foreground group of its own, reporting its pid and its stops. With
// stop_inside_change the program stops itself from inside its first change
// of the modes instead of being sent the stop.
void stop_and_continue(bool stop_inside_change) {
    pty term;
    pipe_pair results = make_pipe();
    pipe_pair shell = make_pipe();
    pipe_pair go = make_pipe();
    child_process leader([&] {
        term.attach_in_child();
        close(results.read_end);
        close(shell.read_end);
        pid_t program = fork();
        if (program == 0) {
            setpgid(0, 0);
            char c;
            while (read(go.read_end, &c, 1) < 0 && errno == EINTR) {
            }
            signal_inside_change = stop_inside_change ? SIGTSTP : 0;
            terminal::mode_change_seam = raise_inside_change;
            start_machine();
            for (;;) {
                int code = dos_read_key();
                report(results.write_end, key_text(code));
                if (code == DOS_END_OF_INPUT) break;
            }
            dos_exit(0);
        }
        setpgid(program, program);
        tcsetpgrp(0, program);
        write_all(go.write_end, "g");
        report(shell.write_end, std::to_string(program));
        for (;;) {
            int status = 0;
            pid_t r = waitpid(program, &status, WUNTRACED);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || !WIFSTOPPED(status)) break;
            report(shell.write_end, "stopped");
        }
    });
    close_fd(results.write_end);
    close_fd(shell.write_end);
    std::vector<std::string> pid_line = read_lines(shell.read_end, 1);
    ASSERT_EQ(pid_line.size(), 1u);
    pid_t program = std::stoi(pid_line[0]);
    if (!stop_inside_change) {
        ASSERT_TRUE(term.wait_until(&pty::in_key_mode));
        kill(program, SIGTSTP);
    }
    EXPECT_EQ(read_lines(shell.read_end, 1), std::vector<std::string>{"stopped"});
    EXPECT_TRUE(term.at_start_modes());
    kill(program, SIGCONT);
    ASSERT_TRUE(term.wait_until(&pty::in_key_mode));
    term.type("\x1b[A");
    EXPECT_EQ(read_lines(results.read_end, 2), (std::vector<std::string>{"0", "72"}));
    kill(program, SIGKILL);
    EXPECT_EQ(leader.wait(), "exit 0");
    for (int* fd : {&results.read_end, &shell.read_end, &go.read_end, &go.write_end}) close_fd(*fd);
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
    usleep(50 * 1000);
    EXPECT_TRUE(term.at_start_modes());
    write_all(in.write_end, "a");
    close_fd(in.write_end);
    EXPECT_EQ(child.wait(), "exit 0");
    EXPECT_TRUE(term.at_start_modes());
}

}  // namespace
