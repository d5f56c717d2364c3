// The key loop in a real terminal: moves and their wraps, selection, the
// information line, the about line, patterns, directories, drives, cursor
// keys and quitting.
#include "e2e/tova_fixture.h"
#include "support/tree_snapshot.h"

namespace e2e {
namespace {

class e2e_browser : public tova_test {
protected:
    void SetUp() override {
        tova_test::SetUp();
        make_standard_drives();
    }

    const std::vector<listed>& entries = standard_listing();

    screen_grid cursor_to(int i) {
        return wait_cursor_on(i, entries[static_cast<size_t>(i)].name, entries[static_cast<size_t>(i)].color);
    }
    ::testing::AssertionResult plain(const screen_grid& s, int i) {
        const listed& e = entries[static_cast<size_t>(i)];
        return cell_shows(s, i, e.name, e.color, false, e.color);
    }
    ::testing::AssertionResult selected(const screen_grid& s, int i) {
        const listed& e = entries[static_cast<size_t>(i)];
        return cell_shows(s, i, e.name, WHITE, true, e.color);
    }
    // The entry under the cursor has its information line shown.
    static bool info_is(const screen_grid& s, const listed& e) { return s.text(1, 43, 37) == e.info; }
};

TEST_F(e2e_browser, right_past_the_fifth_column_wraps_to_the_next_row_and_left_wraps_back) {
    start();
    wait_first_screen();
    for (int i = 1; i <= 4; ++i) {
        key("6");
        screen_grid s = cursor_to(i);
        EXPECT_TRUE(plain(s, i - 1));
        EXPECT_TRUE(info_is(s, entries[static_cast<size_t>(i)])) << s.text(1);
    }
    key("6");
    screen_grid s = cursor_to(5);
    EXPECT_TRUE(plain(s, 4));
    EXPECT_TRUE(info_is(s, entries[5])) << s.text(1);
    EXPECT_EQ(tova->cursor(), std::make_pair(3, 1));

    key("4");
    s = cursor_to(4);
    EXPECT_TRUE(plain(s, 5));
    EXPECT_EQ(tova->cursor(), std::make_pair(2, 61));
    EXPECT_TRUE(info_is(s, entries[4])) << s.text(1);
}

TEST_F(e2e_browser, up_and_down_keep_the_column_and_refuse_moves_off_the_listing) {
    start();
    wait_first_screen();
    key("6666");
    cursor_to(4);
    key("2");
    screen_grid s = cursor_to(9);
    EXPECT_TRUE(plain(s, 4));
    // Entry 14 does not exist: down is refused, silently.
    key("2");
    key("8");
    s = cursor_to(4);
    EXPECT_TRUE(plain(s, 9));
    // Row 0: up is refused; entry 0 and "4" the same way.
    key("8");
    key("4444");
    s = cursor_to(0);
    key("48");
    // A marker key after the refused ones: once it has acted, they have
    // been read.
    key("6");
    s = cursor_to(1);
    EXPECT_TRUE(plain(s, 0));
    for (int i = 2; i < static_cast<int>(entries.size()); ++i) EXPECT_TRUE(plain(s, i));
}

TEST_F(e2e_browser, enter_selects_in_white_reverse_moves_on_and_a_second_enter_deselects) {
    start();
    wait_first_screen();
    key("6");
    cursor_to(1);
    key("\r");
    screen_grid s = cursor_to(2);
    EXPECT_TRUE(selected(s, 1));
    key("\r");
    s = cursor_to(3);
    EXPECT_TRUE(selected(s, 2));

    // Back onto the selected cells: they keep their look, the information
    // line follows the cursor.
    key("4");
    s = tova->wait_until([&](const screen_grid& g) { return info_is(g, entries[2]); }, "entry 2's information");
    EXPECT_TRUE(selected(s, 2));
    EXPECT_TRUE(plain(s, 3));
    EXPECT_EQ(tova->cursor(), std::make_pair(cell_line(2), cell_column(2)));
    key("4");
    s = tova->wait_until([&](const screen_grid& g) { return info_is(g, entries[1]); }, "entry 1's information");
    EXPECT_TRUE(selected(s, 1));

    // Enter on a selected file deselects it and moves on.
    key("\r");
    s = tova->wait_until([&](const screen_grid& g) { return info_is(g, entries[2]) && plain(g, 1); },
                         "entry 1 plain again");
    EXPECT_TRUE(selected(s, 2));
    EXPECT_EQ(tova->cursor(), std::make_pair(cell_line(2), cell_column(2)));
}

TEST_F(e2e_browser, enter_on_the_last_entry_selects_it_and_the_cursor_stays) {
    start();
    wait_first_screen();
    key("66666666666");
    cursor_to(11);
    key("\r");
    screen_grid s = tova->wait_until([&](const screen_grid& g) { return selected(g, 11); }, "entry 11 selected");
    EXPECT_EQ(tova->cursor(), std::make_pair(cell_line(11), cell_column(11)));
    // The second Enter deselects it and draws it plain; there is no entry
    // to move on to, so the cell keeps that look.
    key("\r");
    s = tova->wait_until([&](const screen_grid& g) { return plain(g, 11); }, "entry 11 plain again");
    EXPECT_TRUE(plain(s, 10));
    EXPECT_EQ(tova->cursor(), std::make_pair(cell_line(11), cell_column(11)));
    key("4");
    s = cursor_to(10);
    EXPECT_TRUE(plain(s, 11));
}

TEST_F(e2e_browser, p_switches_the_information_line_off_and_on) {
    start();
    wait_first_screen();
    key("6");
    cursor_to(1);
    key("p");
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(1, 43, 38) == std::string(38, ' '); },
                                     "the information line erased");
    EXPECT_EQ(s.text(1, 1, 16), "TOVA @0.5C:\\>*.*");
    // Moves leave the area empty while it is off.
    key("6");
    s = cursor_to(2);
    EXPECT_EQ(s.text(1, 43, 38), std::string(38, ' '));
    key("p");
    s = tova->wait_until([&](const screen_grid& g) { return info_is(g, entries[2]); }, "the information line back");
    EXPECT_TRUE(has_look(s, 1, 43, 15, WHITE, false));
    EXPECT_EQ(tova->cursor(), std::make_pair(2, 31));
}

TEST_F(e2e_browser, at_sign_shows_the_about_line_which_stays_while_the_cursor_moves) {
    start();
    wait_first_screen();
    key("@");
    const std::string about = "TOVA ver 0.5 programed by @zeko(^_^;)(tova)";
    screen_grid s = tova->wait_for_text(about);
    EXPECT_EQ(s.text(23, 1, static_cast<int>(about.size())), about);
    EXPECT_TRUE(has_look(s, 23, 1, static_cast<int>(about.size()), WHITE, true));
    EXPECT_EQ(tova->cursor(), std::make_pair(2, 1));
    key("6");
    s = cursor_to(1);
    EXPECT_EQ(s.text(23, 1, static_cast<int>(about.size())), about);
}

TEST_F(e2e_browser, w_sets_a_new_pattern_and_an_empty_answer_brings_all_back) {
    start();
    wait_first_screen();
    key("w");
    screen_grid s = tova->wait_for_text("Wild card=");
    EXPECT_EQ(s.text(23, 1, 10), "Wild card=");
    EXPECT_TRUE(has_look(s, 23, 1, 10, WHITE, true));
    // The typed pattern is echoed as it is typed.
    tova->wait_line_mode(false);
    tova->type("*.TXT");
    s = tova->wait_for_text("Wild card=*.TXT");
    EXPECT_EQ(s.text(23, 1, 15), "Wild card=*.TXT");
    tova->press("Enter");
    s = tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 18) == "TOVA @0.5C:\\>*.TXT"; },
                         "the title with the new pattern");
    s = wait_first_screen();
    const std::vector<std::string> txt = {"ALPHA   .TXT", "DELTA   .TXT", "GAMMA   .TXT", "HIDDEN  .TXT",
                                          "KAPPA   .TXT", "MU      .TXT", "ZETA    .TXT"};
    for (size_t i = 0; i < txt.size(); ++i)
        EXPECT_EQ(s.text(cell_line(static_cast<int>(i)), cell_column(static_cast<int>(i)), 12), txt[i]);
    EXPECT_EQ(s.text(3, 31, 50), std::string(50, ' '));
    EXPECT_EQ(s.text(1, 43, 37), entries[1].info);

    key("w");
    answer_line("Wild card=", "");
    s = tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 16) == "TOVA @0.5C:\\>*.*"; },
                         "the title with *.*");
    s = cursor_to(0);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_TRUE(plain(s, static_cast<int>(i)));
}

TEST_F(e2e_browser, a_pattern_is_kept_as_typed_and_matches_whatever_the_case_and_trailing_blanks) {
    start();
    wait_first_screen();
    key("w");
    answer_line("Wild card=", "*.dat ");
    screen_grid s = tova->wait_until(
        [](const screen_grid& g) {
            return g.text(1, 1, 19) == "TOVA @0.5C:\\>*.dat " && g.text(1).find("fre") != std::string::npos;
        },
        "the title with the pattern as typed");
    s = wait_cursor_on(0, "BETA    .DAT", GREEN);
    EXPECT_TRUE(cell_shows(s, 1, "EPSILON .DAT", GREEN, false, GREEN));
    EXPECT_TRUE(cell_shows(s, 2, "LAMBDA  .DAT", GREEN, false, GREEN));
    EXPECT_EQ(s.text(2, 46, 35), std::string(35, ' '));
    EXPECT_EQ(s.text(3), std::string(80, ' '));
}

TEST_F(e2e_browser, a_pattern_that_matches_nothing_gives_an_empty_grid_that_still_browses) {
    start();
    wait_first_screen();
    key("w");
    answer_line("Wild card=", "*.NONE");
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 19) == "TOVA @0.5C:\\>*.NONE"; },
                                     "the title with *.NONE");
    s = wait_first_screen();
    for (int line = 2; line <= 21; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;
    // Moves and Enter do nothing; the keys still work.
    key("26\r");
    key("@");
    s = tova->wait_for_text("TOVA ver 0.5 programed by");
    for (int line = 2; line <= 21; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;
    EXPECT_EQ(tova->cursor(), std::make_pair(2, 1));
}

TEST_F(e2e_browser, enter_on_a_directory_goes_in_and_enter_on_dot_dot_comes_back) {
    start();
    wait_first_screen();
    key("\r");
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 19) == "TOVA @0.5C:\\SUB>*.*"; },
                                     "the title of SUB");
    s = wait_cursor_on(0, ".           ", YELLOW);
    EXPECT_TRUE(cell_shows(s, 1, "..          ", YELLOW, false, YELLOW));
    EXPECT_TRUE(cell_shows(s, 2, "INNER   .TXT", GREEN, false, GREEN));
    EXPECT_EQ(s.text(2, 46, 35), std::string(35, ' '));

    key("6");
    wait_cursor_on(1, "..          ", YELLOW);
    key("\r");
    tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 16) == "TOVA @0.5C:\\>*.*"; },
                     "the title of the root");
    s = cursor_to(0);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_TRUE(plain(s, static_cast<int>(i)));
}

TEST_F(e2e_browser, zero_changes_to_a_mapped_drive_with_its_label_and_back_to_c) {
    dir.make_file("d/notes.doc", 3, utc(1989, 3, 15, 14, 5, 32));
    start();
    wait_first_screen();
    // Into SUB first: drive C: keeps its own current directory meanwhile.
    key("\r");
    tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 19) == "TOVA @0.5C:\\SUB>*.*"; }, "C:\\SUB");
    wait_cursor_on(0, ".           ", YELLOW);

    key("0");
    screen_grid s = tova->wait_for_text("Drive =>");
    EXPECT_EQ(s.text(23, 1, 8), "Drive =>");
    EXPECT_TRUE(has_look(s, 23, 1, 8, WHITE, true));
    key("d");
    s = tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 16) == "TOVA @0.5D:\\>*.*"; },
                         "the title of D:");
    s = wait_cursor_on(0, "DATA    .TXT", GREEN);
    EXPECT_EQ(s.text(23, 1, 12), "Volume=DATA ");
    EXPECT_TRUE(has_look(s, 23, 1, 11, WHITE, false));
    EXPECT_TRUE(cell_shows(s, 1, "NOTES   .DOC", GREEN, false, GREEN));
    EXPECT_EQ(s.text(2, 31, 50), std::string(50, ' '));
    for (int line = 3; line <= 21; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;
    for (int line = 24; line <= 25; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;
    EXPECT_EQ(s.text(1, 43, 37), "2024-12-25(WED)12:00:00       55 ___w");

    // A key that is no letter of a drive, and Escape: the drive stays.
    key("0");
    tova->wait_for_text("Drive =>");
    key("1");
    s = tova->wait_until([](const screen_grid& g) { return g.text(23, 1, 11) == "Volume=DATA"; },
                         "the listing of D: again");
    EXPECT_EQ(s.text(1, 1, 16), "TOVA @0.5D:\\>*.*");
    key("0");
    tova->wait_for_text("Drive =>");
    named_key("Escape");
    s = tova->wait_until([](const screen_grid& g) { return g.text(23, 1, 11) == "Volume=DATA"; },
                         "the listing of D: again");
    EXPECT_EQ(s.text(1, 1, 16), "TOVA @0.5D:\\>*.*");

    key("0");
    tova->wait_for_text("Drive =>");
    key("c");
    s = tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 19) == "TOVA @0.5C:\\SUB>*.*"; },
                         "back on C:\\SUB");
    s = wait_cursor_on(0, ".           ", YELLOW);
    EXPECT_TRUE(cell_shows(s, 1, "..          ", YELLOW, false, YELLOW));
    EXPECT_TRUE(cell_shows(s, 2, "INNER   .TXT", GREEN, false, GREEN));
    for (int line = 3; line <= 21; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;
    for (int line = 23; line <= 25; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;
}

TEST_F(e2e_browser, arrow_keys_move_with_the_pc_scan_codes_of_argument_3) {
    start({"C", "m", "0080757772"});
    wait_first_screen();
    named_key("Right");
    screen_grid s = cursor_to(1);
    EXPECT_TRUE(plain(s, 0));
    named_key("Down");
    s = cursor_to(6);
    EXPECT_TRUE(plain(s, 1));
    named_key("Left");
    s = cursor_to(5);
    named_key("Up");
    s = cursor_to(0);
    EXPECT_TRUE(plain(s, 5));
    EXPECT_EQ(s.text(1, 43, 37), entries[0].info);
    // The digits still move too.
    key("6");
    cursor_to(1);
}

// The terminal's function and cursor keys reach tova as the PC's two codes,
// 0 and a scan code, that no definition names: each rings the bell once
// and nothing else happens. PgDn (81, "Q") does not quit, Home (71, "G")
// runs nothing, F10 (68, "D") deletes nothing, F6 (64, "@") shows no
// about line, and without argument 3 Down (80, "P") leaves the
// information line on.
const std::vector<std::string> UNDEFINED_KEYS = {"NPage", "PPage", "Home", "End", "IC", "DC", "F1", "F2",
                                                 "F3",    "F4",    "F5",   "F6",  "F7", "F8", "F9", "F10"};

class e2e_undefined_keys : public e2e_browser {
protected:
    void press_each_and_expect_only_bells(const std::vector<std::string>& args, const std::vector<std::string>& keys) {
        const support::tree_state c_before = support::snapshot(drive_c());
        const support::tree_state d_before = support::snapshot(drive_d());
        start(args);
        const screen_grid before = wait_first_screen();
        const std::pair<int, int> cursor_before = tova->cursor();
        tova->count_bells();
        int rung = 0;
        for (const std::string& name : keys) {
            named_key(name);
            EXPECT_TRUE(tova->wait_bells(++rung)) << name << " rang no bell";
            EXPECT_FALSE(tova->exit_status()) << name << " ended tova";
        }
        const screen_grid after = tova->settle();
        EXPECT_TRUE(same_screen(before, after));
        EXPECT_EQ(tova->cursor(), cursor_before);
        EXPECT_EQ(tova->bells(), rung);
        // Still browsing: the next digit moves the cursor.
        key("6");
        cursor_to(1);
        key("q");
        EXPECT_EQ(tova->wait_exit(), std::optional<int>(1));
        EXPECT_TREE(support::snapshot(drive_c()), c_before);
        EXPECT_TREE(support::snapshot(drive_d()), d_before);
    }
};

TEST_F(e2e_undefined_keys, ring_and_change_nothing_without_argument_3) {
    std::vector<std::string> keys = UNDEFINED_KEYS;
    keys.insert(keys.end(), {"Down", "Up", "Left", "Right"});
    press_each_and_expect_only_bells({}, keys);
}

TEST_F(e2e_undefined_keys, ring_and_change_nothing_beside_the_defined_arrows) {
    press_each_and_expect_only_bells({"C", "m", "0080757772"}, UNDEFINED_KEYS);
}

TEST_F(e2e_browser, q_restores_the_terminal_and_ends_with_status_1) {
    start();
    wait_first_screen();
    key("6");
    cursor_to(1);
    key("q");
    ASSERT_EQ(tova->wait_exit(), std::optional<int>(1));
    std::string modes = tova->stty_after_exit();
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_NE(modes.find(" icrnl"), std::string::npos) << modes;

    // The screen was cleared on the way out, and the shell that follows
    // sees its typed text echoed by the terminal.
    screen_grid s = tova->wait_for_text("$ ");
    EXPECT_FALSE(s.contains("ALPHA"));
    EXPECT_FALSE(s.contains("Atrb Copy"));
    tova->type("echo typed-$((6*7))");
    s = tova->wait_for_text("echo typed-$((6*7))");
    tova->press("Enter");
    s = tova->wait_for_text("typed-42");
    int typed = s.find_line("$ echo typed-$((6*7))");
    ASSERT_NE(typed, 0) << s.dump();
    EXPECT_EQ(s.text(typed + 1, 1, 9), "typed-42 ");
}

TEST_F(e2e_browser, ctrl_c_at_a_key_read_ends_tova_and_restores_the_terminal) {
    start();
    wait_first_screen();
    key("6");
    cursor_to(1);
    tova->wait_line_mode(false);
    tova->press("C-c");
    std::optional<int> status = tova->wait_exit();
    // Ended by the signal's default action, as the shell reports it.
    EXPECT_EQ(status, std::optional<int>(128 + 2));
    std::string modes = tova->stty_after_exit();
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
}

TEST_F(e2e_browser, upper_case_q_quits_as_well) {
    start();
    wait_first_screen();
    key("Q");
    EXPECT_EQ(tova->wait_exit(), std::optional<int>(1));
}

}  // namespace
}  // namespace e2e
