// Signals that end or interrupt the program leave the terminal as it was
// found: during a key read, and while a child that changed the terminal's
// modes runs. A reader that goes away ends the program quietly.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "reliability/reliability_fixture.h"
#include "support/process.h"
#include "support/pty.h"

namespace rel {
namespace {

::testing::AssertionResult modes_restored(const tova_process& p) {
    termios now{};
    if (!p.terminal_modes(&now)) return ::testing::AssertionFailure() << "the terminal's modes cannot be read";
    // The modes of a fresh pseudo-terminal: what tova finds at start.
    const termios fresh = support::pty().start_modes;
    if ((now.c_lflag & (ICANON | ECHO)) != (ICANON | ECHO)) {
        return ::testing::AssertionFailure()
               << "line editing or echo left off (c_lflag " << std::hex << now.c_lflag << ")";
    }
    if (now.c_lflag != fresh.c_lflag || now.c_iflag != fresh.c_iflag || now.c_oflag != fresh.c_oflag) {
        return ::testing::AssertionFailure()
               << std::hex << "modes differ from those found at start: lflag " << now.c_lflag << " / " << fresh.c_lflag
               << ", iflag " << now.c_iflag << " / " << fresh.c_iflag << ", oflag " << now.c_oflag << " / "
               << fresh.c_oflag;
    }
    return ::testing::AssertionSuccess();
}

std::string signal_name(int sig) {
    switch (sig) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
    }
    return std::to_string(sig);
}

class signals : public reliability_test, public ::testing::WithParamInterface<int> {
protected:
    std::unique_ptr<tova_process> start_on_terminal() {
        tree.write("c/a.txt", "alpha");
        tova_options o = options();
        o.io = wiring::terminal;
        auto p = start(o);
        EXPECT_TRUE(wait_listings(*p, 1)) << visible(p->output()) << visible(p->errors());
        EXPECT_TRUE(p->wait_canonical(false)) << "the key read never began";
        return p;
    }

    // A program that takes the terminal out of line mode and echo, says
    // so, and then waits: the kind of child that leaves the terminal raw
    // when it is cut short.
    std::unique_ptr<tova_process> start_with_raw_child() {
        write_script(tree.path("c/rawwait"), "stty raw -echo\necho CHILD-READY\nexec sleep 30\n");
        auto p = start_on_terminal();
        p->send(".");
        // The prompt is written out when the line read begins.
        EXPECT_TRUE(p->wait_for(support::dialogue::COMMAND_PROMPT)) << "the command prompt's line read never began";
        p->send(".rawwait\r");
        EXPECT_TRUE(p->wait_for("CHILD-READY"));
        EXPECT_TRUE(p->wait_canonical(false)) << "the child did not change the modes";
        return p;
    }
};

TEST_P(signals, during_a_key_read_restore_the_terminal_and_end_the_program) {
    const int sig = GetParam();
    auto p = start_on_terminal();
    kill(p->pid(), sig);
    const std::optional<int> status = p->wait_exit();
    ASSERT_TRUE(status.has_value()) << signal_name(sig) << " did not end the program";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig)
        << signal_name(sig) << ": the program ended with " << describe_status(*status);
    EXPECT_TRUE(modes_restored(*p)) << signal_name(sig);
    EXPECT_EQ(p->errors(), "");
}

// On a terminal the screen is drawn in the alternate screen, entered once
// before the first clear; a signal that ends the program gives the shell
// its own screen back as the last thing written.
TEST_P(signals, that_end_the_program_leave_the_alternate_screen_last) {
    const int sig = GetParam();
    auto p = start_on_terminal();
    kill(p->pid(), sig);
    ASSERT_TRUE(p->wait_exit().has_value()) << signal_name(sig) << " did not end the program";
    const std::string out = p->output();
    const std::string enter = "\x1b[?1049h";
    const std::string leave = "\x1b[?1049l";
    const size_t entered = out.find(enter);
    ASSERT_NE(entered, std::string::npos) << visible(out);
    EXPECT_EQ(out.find(enter, entered + 1), std::string::npos) << "entered twice: " << visible(out);
    EXPECT_LT(entered, out.find("\x1b[2J")) << visible(out);
    ASSERT_GE(out.size(), leave.size());
    EXPECT_EQ(out.substr(out.size() - leave.size()), leave) << signal_name(sig) << ": " << visible(out);
}

TEST_P(signals, while_a_child_runs_restore_the_terminal) {
    const int sig = GetParam();
    auto p = start_with_raw_child();
    if (sig == SIGINT) {
        // Ctrl-C reaches the whole foreground group: the child's to act on,
        // as on DOS; the program reports the cut-short command and goes on.
        kill(-p->pid(), SIGINT);
        EXPECT_TRUE(p->wait_for(FAILURE_TEXT)) << visible(p->output());
        EXPECT_TRUE(p->wait_for(CLOSING_TEXT));
        p->send("x");
        EXPECT_TRUE(wait_listings(*p, 2));
        EXPECT_TRUE(p->wait_canonical(false));
        quit_and_expect_clean_end(*p);
    } else {
        kill(p->pid(), sig);
        const std::optional<int> status = p->wait_exit();
        ASSERT_TRUE(status.has_value()) << signal_name(sig) << " did not end the program";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig)
            << signal_name(sig) << ": the program ended with " << describe_status(*status);
    }
    EXPECT_TRUE(modes_restored(*p)) << signal_name(sig);
    EXPECT_EQ(p->errors(), "");
}

// Ended while a batch command runs and writes, the program ends that
// command first: the shell's screen, given back last, stays the last thing
// written, the command's output never following it.
TEST_P(signals, that_end_the_program_end_its_running_command_first) {
    const int sig = GetParam();
    if (sig == SIGINT) GTEST_SKIP() << "Ctrl-C while a command runs is the command's (above)";
    // The ticker outlives the hangup the terminal gives its group when
    // the program, its session's leader here, ends, as a command does
    // under a shell that stays: only its own end stops it.
    if (sig == SIGHUP) {
        GTEST_SKIP() << "a command that ignores hangups is ended only after a grace period, not within this test";
    }
    write_script(tree.path("c/ticker"), "trap '' HUP\necho TICKER-READY\nwhile :; do echo tick; sleep 0.02; done\n");
    auto p = start_on_terminal();
    p->send(".");
    ASSERT_TRUE(p->wait_for(support::dialogue::COMMAND_PROMPT));
    p->send(".ticker\r");
    ASSERT_TRUE(p->wait_for("TICKER-READY"));
    kill(p->pid(), sig);
    // Seen ended but not reaped (so that its group, and whatever it left
    // running there, stays as it is), for a while.
    const long long deadline = support::now_ms() + 10000;
    siginfo_t info{};
    while (support::now_ms() < deadline) {
        info = siginfo_t{};
        if (waitid(P_PID, static_cast<id_t>(p->pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == p->pid()) {
            break;
        }
        support::sleep_ms(5);
    }
    ASSERT_EQ(info.si_pid, p->pid()) << signal_name(sig) << " did not end the program";
    support::sleep_ms(300);
    const std::string out = p->output();
    ASSERT_TRUE(p->wait_exit().has_value());
    const std::string leave = "\x1b[?1049l";
    ASSERT_GE(out.size(), leave.size());
    EXPECT_EQ(out.substr(out.size() - leave.size()), leave)
        << signal_name(sig) << ": written after the program left: " << visible(out.substr(out.rfind(leave) + 1));
}

INSTANTIATE_TEST_SUITE_P(each_signal, signals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return signal_name(info.param); });

class closed_output : public reliability_test {};

// The reader of the screen goes away while keys are read from a terminal:
// the next write ends the program with no word on standard error, no
// core, and the terminal's modes as they were.
TEST_F(closed_output, during_browsing_ends_quietly_with_the_terminal_untouched) {
    tree.write("c/a.txt", "alpha");
    tova_options o = options();
    o.io = wiring::terminal_output_to_pipe;
    auto p = start(o);
    ASSERT_TRUE(wait_listings(*p, 1));
    ASSERT_TRUE(p->wait_canonical(false));
    p->close_output();
    p->send("p");
    const std::optional<int> status = p->wait_exit();
    ASSERT_TRUE(status.has_value()) << "a closed output did not end the program";
    EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) || WIFEXITED(*status))
        << "the program ended with " << describe_status(*status);
    EXPECT_FALSE(WCOREDUMP(*status));
    EXPECT_EQ(p->errors(), "");
    EXPECT_TRUE(modes_restored(*p));
}

// The same while the interpreter writes a long file to the closed pipe:
// neither it nor the program says anything on standard error, and the
// program ends rather than loop on the failing writes.
TEST_F(closed_output, during_a_type_batch_ends_quietly) {
    tree.write("c/big.txt", std::string(4 << 20, 'x'));
    auto p = start(options());
    ASSERT_TRUE(wait_listings(*p, 1));
    p->send("\rt\n");
    ASSERT_TRUE(p->wait_for(CONFIRM_TEXT));
    p->close_output();
    p->send("xxq");
    const std::optional<int> status = p->wait_exit();
    ASSERT_TRUE(status.has_value()) << "a closed output did not end the program";
    EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) || WIFEXITED(*status))
        << "the program ended with " << describe_status(*status);
    EXPECT_FALSE(WCOREDUMP(*status));
    EXPECT_EQ(p->errors(), "");
    EXPECT_EQ(tree.read("c/big.txt").size(), size_t{4} << 20);
}

}  // namespace
}  // namespace rel
