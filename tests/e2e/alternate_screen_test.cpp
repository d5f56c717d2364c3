// Tova in an interactive shell on a terminal that keeps an alternate
// screen: the shell's own lines are hidden while Tova runs and come back
// when it quits, is broken off or stopped; fg brings Tova's screen back.
// With output to a pipe nothing of that is written.
#include <sys/wait.h>

#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

const char EARLIER[] = "EARLIER-SHELL-LINE";

class e2e_alternate_screen : public tova_test {
protected:
    // A shell that has written a line of its own, then Tova started from it
    // and its first screen up.
    void start_from_shell() {
        make_standard_drives();
        session_options options;
        options.cwd = drive_c();
        options.env.push_back({"TOVA_DRIVES", drives_variable()});
        options.in_shell = true;
        tova = std::make_unique<tmux_session>(options, dir.path("session"));
        ASSERT_TRUE(tova->started());
        tova->wait_for_text("$ ");
        // Quoted apart, so that only the output line holds the text whole.
        tova->type("echo EARLIER-SHELL''-LINE\r");
        tova->wait_until([](const screen_grid& g) { return g.find_line(EARLIER) == 2; }, "the shell's own line");
        tova->run_in_shell();
        screen_grid s = wait_first_screen();
        EXPECT_EQ(s.find_line(EARLIER), 0) << "the shell's line shows through Tova's screen:\n" << s.dump();
        tova->wait_line_mode(false);
    }

    // The shell's screen as it was before Tova, its prompt below it.
    screen_grid wait_shell_screen_back(const std::string& what) {
        return tova->wait_until(
            [](const screen_grid& g) {
                return g.find_line(EARLIER) == 2 && g.find_line("Atrb Copy Del") == 0 && g.find_line("TOVA @0.5") == 0;
            },
            what);
    }
};

TEST_F(e2e_alternate_screen, quitting_gives_the_shell_its_screen_back) {
    start_from_shell();
    key("q");
    wait_shell_screen_back("the shell's screen after q");
    // The command line that started Tova, then a fresh prompt below it.
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(4, 1, 2) == "$ "; }, "the prompt");
    EXPECT_EQ(s.find_line("program.sh"), 3) << s.dump();
}

TEST_F(e2e_alternate_screen, ctrl_c_gives_the_shell_its_screen_back) {
    start_from_shell();
    tova->press("C-c");
    wait_shell_screen_back("the shell's screen after Ctrl-C");
}

TEST_F(e2e_alternate_screen, a_stop_shows_the_shell_screen_and_fg_paints_tova_again) {
    start_from_shell();
    key("66");
    wait_cursor_on(2, standard_listing()[2].name, GREEN);
    tova->wait_line_mode(false);
    tova->press("C-z");
    screen_grid s = tova->wait_for_text("Stopped");
    s = wait_shell_screen_back("the shell's screen after Ctrl-Z");
    EXPECT_GT(s.find_line("Stopped"), 2) << s.dump();
    tova->wait_line_mode(true);
    tova->type("fg\r");
    s = wait_cursor_on(2, standard_listing()[2].name, GREEN);
    EXPECT_EQ(s.find_line(EARLIER), 0) << s.dump();
    EXPECT_EQ(s.text(22, 1, 77), COMMAND_BAR);
    // Tova reads keys again, on its own screen.
    key("6");
    wait_cursor_on(3, standard_listing()[3].name, GREEN);
    key("q");
    wait_shell_screen_back("the shell's screen after q");
}

// A batch's dialogue is part of Tova's screen: while a command runs the
// shell's lines stay hidden.
TEST_F(e2e_alternate_screen, a_batch_runs_on_tovas_screen) {
    start_from_shell();
    key("6");
    wait_cursor_on(1, standard_listing()[1].name, GREEN);
    key("\r");
    tova->wait_until([](const screen_grid& g) { return has_look(g, 2, 16, 12, WHITE, true); }, "ALPHA.TXT selected");
    key("t");
    answer_line("Paramater ==>", "");
    screen_grid s = tova->wait_for_text("Execute Above Command. ok?");
    EXPECT_EQ(s.find_line(EARLIER), 0) << s.dump();
    key("y");
    s = tova->wait_for_text("End above command");
    EXPECT_EQ(s.find_line(EARLIER), 0) << s.dump();
    key("\r");
    wait_first_screen();
    key("q");
    wait_shell_screen_back("the shell's screen after q");
}

// Output to a pipe is the core's bytes alone.
TEST(e2e_alternate_screen_pipe, output_to_a_pipe_never_switches_screens) {
    std::string out;
    const int status = run_program({TOVA_PATH}, &out, "q");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(out.find("Atrb Copy Del"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos);
}

}  // namespace
}  // namespace e2e
