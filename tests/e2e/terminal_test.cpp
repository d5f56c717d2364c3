// Tova on a real terminal as a user meets it: one key press answers one
// question, a typed line runs as it was shown, the screen comes back after
// a stop or a resize, labels cannot reach the terminal raw, and Ctrl-C
// leaves the shell a clean line below the screen.
#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

const char PARAMETER_PROMPT[] = "Paramater ==>";
const char LARGER_WINDOW[] = "Please make the window at least";

class e2e_terminal : public tova_test {
protected:
    // Three files A1.TXT, A2.TXT, A3.TXT, all selected, and a "d" batch
    // waiting at the first confirmation.
    void delete_three_and_wait_for_the_question() {
        for (const char* name : {"a1.txt", "a2.txt", "a3.txt"}) dir.make_file(std::string("c/") + name, 1, 0);
        start();
        wait_first_screen();
        key("\r\r\r");
        tova->wait_until([](const screen_grid& s) { return has_look(s, 2, 31, 12, WHITE, true); }, "A3.TXT selected");
        key("d");
        answer_line(PARAMETER_PROMPT, "");
        wait_in_history(CONFIRM_TEXT, 1);
    }

    // The standard drives, the cursor moved to entry 6 and entry 5
    // selected: a screen with every look on it. The screen once it waits.
    screen_grid browse_a_little() {
        wait_first_screen();
        key("66666\r");
        wait_cursor_on(6, entries[6].name, entries[6].color);
        tova->wait_line_mode(false);
        return tova->settle();
    }

    // The screen comes back as it was: the same cells, the cursor on the
    // same cell, and the next move draws where it should.
    void expect_screen_back(const screen_grid& before, std::pair<int, int> cursor_before) {
        screen_grid s = tova->wait_until([&](const screen_grid& g) { return same_screen(before, g); },
                                         "the screen as it was");
        EXPECT_TRUE(same_screen(before, s));
        EXPECT_EQ(tova->cursor(), cursor_before);
        key("6");
        s = wait_cursor_on(7, entries[7].name, entries[7].color);
        EXPECT_TRUE(cell_shows(s, 6, entries[6].name, entries[6].color, false, entries[6].color));
        // The selected cell keeps the look it had.
        EXPECT_TRUE(same_look(before, s, cell_line(5), cell_column(5), 15));
        EXPECT_EQ(s.text(22, 1, 77), COMMAND_BAR);
    }

    const std::vector<listed>& entries = standard_listing();


    // The pressed key answers the first question only: A1.TXT is deleted,
    // A2.TXT is asked next; ESC then spares A2.TXT and A3.TXT.
    void answers_once(const std::string& pressed) {
        delete_three_and_wait_for_the_question();
        named_key(pressed);
        wait_in_history(CONFIRM_TEXT, 2);
        EXPECT_FALSE(dir.exists("c/a1.txt"));
        EXPECT_TRUE(dir.exists("c/a2.txt"));
        confirm(2, "\x1b");
        confirm(3, "\x1b");
        close_batch();
        EXPECT_TRUE(dir.exists("c/a2.txt"));
        EXPECT_TRUE(dir.exists("c/a3.txt"));
    }
};

// A cursor key (two codes) and Alt-g (ESC g) are one key press each: one
// answer, which runs that file's command; the next file is still asked.
TEST_F(e2e_terminal, a_cursor_key_at_a_confirmation_answers_it_once) { answers_once("Right"); }

TEST_F(e2e_terminal, alt_g_at_a_confirmation_answers_it_once) { answers_once("M-g"); }

// A parameter typed with a cursor key in it: the key is dropped whole, the
// screen shows what is stored, and the interpreter gets exactly the line
// the confirmation showed.
TEST_F(e2e_terminal, a_line_typed_with_cursor_keys_runs_as_it_was_shown) {
    dir.make_file("c/notes.txt", 1, 0);
    dir.make_dir("run");
    dir.make_file_with("run/record", "#!/bin/sh\nprintf '%s' \"$2\" > \"$0.txt\"\n", 0);
    dir.set_mode("run/record", 0755);
    start({}, {{"COMSPEC", dir.path("run/record")}});
    wait_first_screen();
    key("\r");
    tova->wait_until([](const screen_grid& g) { return has_look(g, 2, 1, 12, WHITE, true); }, "NOTES.TXT selected");
    key("c");
    tova->wait_for_text(PARAMETER_PROMPT);
    key("NEWNAMX");
    named_key("Left");
    key("E");
    screen_grid s = tova->wait_for_text("Paramater ==>NEWNAMXE");
    tova->press("Enter");
    s = wait_in_history(CONFIRM_TEXT, 1);
    const int shown = s.find_line("copy   NOTES.TXT  ");
    ASSERT_NE(shown, 0) << s.dump();
    std::string line = s.text(shown);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(line, "copy   NOTES.TXT  NEWNAMXE");
    confirm(1, "y");
    close_batch();
    const std::string ran = dir.read("run/record.txt");
    EXPECT_EQ(ran.find('\x1b'), std::string::npos);
    EXPECT_EQ(ran, line);
}

// A cursor key at the pattern prompt leaves the prompt on its one line and
// the pattern as typed.
TEST_F(e2e_terminal, a_cursor_key_at_the_pattern_prompt_is_dropped) {
    dir.make_file("c/one.txt", 1, 0);
    dir.make_file("c/two.dat", 1, 0);
    start();
    wait_first_screen();
    key("w");
    tova->wait_for_text("Wild card=");
    named_key("Down");
    key("*.TXT");
    screen_grid s = tova->wait_for_text("Wild card=*.TXT");
    EXPECT_EQ(s.find_line("Wild card="), 23);
    EXPECT_EQ(tova->cursor(), std::make_pair(23, 16));
    tova->press("Enter");
    s = tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 18) == "TOVA @0.5C:\\>*.TXT"; },
                         "the title with the new pattern");
    wait_cursor_on(0, "ONE     .TXT", GREEN);
}

// A label is shown with only the characters a DOS label may hold: ESC,
// BEL, CR and LF become "_", so nothing in it acts on the terminal.
TEST_F(e2e_terminal, a_label_with_control_characters_shows_as_plain_text) {
    dir.make_file("c/one.txt", 1, 0);
    start({}, {{"TOVA_DRIVES", "C=" + drive_c() + "=\x1b[31mR\a\r\nZ"}});
    screen_grid s = wait_first_screen();
    EXPECT_NE(s.text(23).find("__31MR___Z"), std::string::npos) << s.dump();
    EXPECT_TRUE(cell_shows(s, 0, "ONE     .TXT", GREEN, true, GREEN)) << s.dump();
    EXPECT_EQ(s.text(22, 1, 77), COMMAND_BAR);
}

// Ctrl-C while browsing: the shell's prompt comes on the line below the
// screen in its own colours, and the screen above stays as it was.
TEST_F(e2e_terminal, ctrl_c_leaves_the_shell_the_line_below_the_screen) {
    dir.make_file("c/one.txt", 1, 0);
    dir.make_file("c/two.txt", 1, 0);
    start();
    wait_first_screen();
    key("6");
    wait_cursor_on(1, "TWO     .TXT", GREEN);
    tova->wait_line_mode(false);
    tova->press("C-c");
    EXPECT_EQ(tova->wait_exit(), std::optional<int>(128 + 2));
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(24, 1, 2) == "$ "; },
                                     "the prompt on line 24");
    EXPECT_TRUE(has_look(s, 24, 1, 2, DEFAULT_COLOR, false)) << s.dump_looks();
    EXPECT_EQ(s.text(22, 1, 77), COMMAND_BAR);
    EXPECT_EQ(s.text(2, 16, 12), "TWO     .TXT");
    EXPECT_EQ(s.find_line("$"), 24) << s.dump();
}

// After Ctrl-Z, a cleared terminal and fg in an interactive shell, the
// screen is painted again as it was.
TEST_F(e2e_terminal, the_screen_comes_back_after_a_stop_and_fg) {
    make_standard_drives();
    session_options options;
    options.cwd = drive_c();
    options.env.push_back({"TOVA_DRIVES", drives_variable()});
    options.in_shell = true;
    tova = std::make_unique<tmux_session>(options, dir.path("session"));
    ASSERT_TRUE(tova->started());
    tova->wait_for_text("$ ");
    tova->run_in_shell();
    const screen_grid before = browse_a_little();
    const std::pair<int, int> cursor_before = tova->cursor();
    tova->press("C-z");
    tova->wait_for_text("Stopped");
    tova->wait_line_mode(true);
    tova->type("clear\r");
    tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 2) == "$ " && !g.contains("Stopped"); },
                     "the cleared terminal");
    tova->type("fg\r");
    screen_grid s = tova->wait_until(
        [](const screen_grid& g) { return g.text(1, 1, 11) == "TOVA @0.5C:" && g.text(22, 1, 77) == COMMAND_BAR; },
        "the title on line 1 and the command bar on line 22");
    expect_screen_back(before, cursor_before);
}

// A window too small for the screen shows one line asking for a larger
// one; grown again, it shows the screen as it was.
TEST_F(e2e_terminal, the_screen_comes_back_after_the_window_shrank_and_grew) {
    make_standard_drives();
    start();
    const screen_grid before = browse_a_little();
    const std::pair<int, int> cursor_before = tova->cursor();
    tova->resize(60, 20);
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(1).find(LARGER_WINDOW) == 0; },
                                     "the line asking for a larger window");
    EXPECT_EQ(s.find_line("TOVA"), 0) << s.dump();
    EXPECT_EQ(s.text(2), std::string(80, ' '));
    tova->resize(80, 25);
    expect_screen_back(before, cursor_before);
}

// The line asking for a larger window is whole in every window it is shown
// in, in the longest wording that fits beside the window's last column.
TEST_F(e2e_terminal, the_line_asking_for_a_larger_window_fits_the_window) {
    make_standard_drives();
    start();
    wait_first_screen();
    const struct {
        int columns;
        std::string line;
    } cases[] = {
        {78, "Please make the window at least 79 columns wide and 23 lines high"},
        {60, "Please make the window at least 79x23"},
        {32, "Make the window at least 79x23"},
        {30, "Need a 79x23 window"},
        {12, "Need 79x23"},
    };
    for (const auto& c : cases) {
        tova->resize(c.columns, 20);
        const screen_grid s = tova->wait_until(
            [&](const screen_grid& g) { return g.text(1).substr(0, c.line.size() + 1) == c.line + " "; },
            "the whole line at " + std::to_string(c.columns) + " columns");
        EXPECT_EQ(s.text(2).find_first_not_of(' '), std::string::npos) << s.dump();
    }
    tova->resize(80, 25);
    tova->wait_until([](const screen_grid& g) { return g.text(1).rfind("TOVA @0.5", 0) == 0; }, "the screen back");
}

// Keys typed while the window is too small are dropped: neither the quit
// key nor a move acts then, nor once the window has grown again.
TEST_F(e2e_terminal, keys_typed_while_the_window_is_too_small_are_dropped) {
    make_standard_drives();
    start();
    const screen_grid before = browse_a_little();
    const std::pair<int, int> cursor_before = tova->cursor();
    tova->resize(60, 20);
    tova->wait_until([](const screen_grid& g) { return g.text(1).find(LARGER_WINDOW) == 0; },
                     "the line asking for a larger window");
    tova->type("66q");
    // The program has taken the keys off the terminal and waits again.
    tova->settle();
    tova->wait_input_read();
    tova->resize(80, 25);
    // The screen as it was, and the next key acts as usual.
    expect_screen_back(before, cursor_before);
    EXPECT_EQ(tova->exit_status(), std::nullopt) << "the quit key typed meanwhile ended the program";
}

}  // namespace
}  // namespace e2e
