// Command batches through the real tova and the real tovacmd: what the
// dialogue shows, what happens on disk, and the listing drawn afterwards.
#include <sys/stat.h>

#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

class e2e_commands : public tova_test {
protected:
    const std::vector<listed>& entries = standard_listing();

    // The line of the history that holds the text, 0 when none does.
    static int line_of(const screen_grid& s, const std::string& text) { return s.find_line(text); }
};

TEST_F(e2e_commands, copy_of_two_selected_files_to_a_mapped_drive_keeps_their_stamps) {
    make_standard_drives();
    start();
    wait_first_screen();
    key("6");
    wait_cursor_on(1, entries[1].name, GREEN);
    key("\r\r");
    wait_cursor_on(3, entries[3].name, GREEN);
    key("c");
    screen_grid s = tova->wait_for_text(PARAMETER_PROMPT);
    int selected_line = line_of(s, "Selected file=  ");
    ASSERT_NE(selected_line, 0) << s.dump();
    EXPECT_EQ(s.text(selected_line, 1, 48), "Selected file=  ALPHA   .TXT|   BETA    .DAT|   ");
    EXPECT_TRUE(has_look(s, selected_line, 1, 16, CYAN, false));
    EXPECT_TRUE(has_look(s, selected_line, 17, 32, WHITE, false));
    EXPECT_EQ(s.text(selected_line + 1, 1, 40), std::string(COMMAND_PROMPT) + "copy ");
    answer_line(PARAMETER_PROMPT, "D:");

    s = wait_in_history(CONFIRM_TEXT, 1);
    EXPECT_NE(line_of(s, "copy   ALPHA.TXT  D:"), 0) << s.dump();
    confirm(1, "y");
    s = wait_in_history(CONFIRM_TEXT, 2);
    int second = line_of(s, "copy   BETA.DAT  D:");
    ASSERT_NE(second, 0) << s.dump();
    EXPECT_EQ(s.find_column(second, "copy   BETA.DAT  D:"), 1);
    EXPECT_TRUE(has_look(s, second, 1, 19, WHITE, false));
    confirm(2, "y");
    s = close_batch();

    // On disk: both copies, with the content and the stamp of the source.
    ASSERT_TRUE(dir.exists("d/alpha.txt"));
    ASSERT_TRUE(dir.exists("d/beta.dat"));
    EXPECT_EQ(dir.read("d/alpha.txt"), dir.read("c/alpha.txt"));
    EXPECT_EQ(dir.read("d/beta.dat"), dir.read("c/beta.dat"));
    EXPECT_EQ(dir.mtime("d/alpha.txt"), std::optional<time_t>(utc(1989, 3, 15, 14, 5, 32)));
    EXPECT_EQ(dir.mtime("d/beta.dat"), std::optional<time_t>(utc(2000, 3, 1, 0, 0, 0)));

    // The new listing: nothing selected any more.
    s = wait_cursor_on(0, entries[0].name, YELLOW);
    for (int i = 1; i < static_cast<int>(entries.size()); ++i)
        EXPECT_TRUE(cell_shows(s, i, entries[static_cast<size_t>(i)].name, entries[static_cast<size_t>(i)].color,
                               false, entries[static_cast<size_t>(i)].color));
    // Drive D: lists the copies beside its own file.
    key("0");
    tova->wait_for_text("Drive =>");
    key("d");
    tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 16) == "TOVA @0.5D:\\>*.*"; }, "D:");
    s = wait_cursor_on(0, "ALPHA   .TXT", GREEN);
    EXPECT_TRUE(cell_shows(s, 1, "BETA    .DAT", GREEN, false, GREEN));
    EXPECT_TRUE(cell_shows(s, 2, "DATA    .TXT", GREEN, false, GREEN));
    EXPECT_EQ(s.text(1, 43, 37), "1989-03-15(WED)14:05:32     1234 ___w");
}

TEST_F(e2e_commands, delete_asks_for_each_file_and_escape_spares_one) {
    make_standard_drives();
    start();
    wait_first_screen();
    key("666");
    wait_cursor_on(3, entries[3].name, GREEN);
    key("\r\r");
    wait_cursor_on(5, entries[5].name, MAGENTA);
    key("d");
    answer_line(PARAMETER_PROMPT, "");
    screen_grid s = wait_in_history(CONFIRM_TEXT, 1);
    EXPECT_NE(line_of(s, "del    DELTA.TXT  "), 0) << s.dump();
    confirm(1, "y");
    s = wait_in_history(CONFIRM_TEXT, 2);
    EXPECT_NE(line_of(s, "del    EPSILON.DAT  "), 0) << s.dump();
    confirm(2, "\x1b");
    s = close_batch();

    EXPECT_FALSE(dir.exists("c/delta.txt"));
    EXPECT_TRUE(dir.exists("c/epsilon.dat"));
    s = wait_cursor_on(0, entries[0].name, YELLOW);
    EXPECT_TRUE(cell_shows(s, 3, "EPSILON .DAT", GREEN, false, GREEN));
    EXPECT_TRUE(cell_shows(s, 10, "ZETA    .TXT", GREEN, false, GREEN));
    EXPECT_EQ(s.text(4, 16, 65), std::string(65, ' '));
}

TEST_F(e2e_commands, type_shows_the_file_on_the_screen) {
    dir.make_file_with("c/notes.txt", "first line of notes\nsecond line\n", utc(2000, 3, 1, 0, 0, 0));
    start();
    wait_first_screen();
    key("\r");
    tova->wait_until([](const screen_grid& g) { return has_look(g, 2, 1, 12, WHITE, true); }, "NOTES.TXT selected");
    key("t");
    answer_line(PARAMETER_PROMPT, "");
    screen_grid s = wait_in_history(CONFIRM_TEXT, 1);
    EXPECT_NE(line_of(s, "type   NOTES.TXT  "), 0) << s.dump();
    confirm(1, "y");
    s = tova->wait_for_text(CLOSING_TEXT);
    int first = line_of(s, "first line of notes");
    ASSERT_NE(first, 0) << s.dump();
    EXPECT_EQ(s.find_column(first, "first line of notes"), 1);
    EXPECT_EQ(s.text(first + 1, 1, 12), "second line ");
    EXPECT_FALSE(s.contains("command incomplete"));
    s = close_batch();
    EXPECT_TRUE(cell_shows(s, 0, "NOTES   .TXT", GREEN, true, GREEN));
}

TEST_F(e2e_commands, go_runs_the_selected_program_with_the_parameter) {
    dir.make_file_with("c/run.sh", "#!/bin/sh\necho \"GO:$1:$#\"\necho \"$1\" > result.txt\n", utc(2000, 3, 1, 0, 0, 0));
    dir.set_mode("c/run.sh", 0755);
    start();
    wait_first_screen();
    key("\r");
    tova->wait_until([](const screen_grid& g) { return has_look(g, 2, 1, 12, WHITE, true); }, "RUN.SH selected");
    key("g");
    answer_line(PARAMETER_PROMPT, "hello");
    screen_grid s = wait_in_history(CONFIRM_TEXT, 1);
    EXPECT_NE(line_of(s, "   RUN.SH  hello"), 0) << s.dump();
    confirm(1, "y");
    s = tova->wait_for_text(CLOSING_TEXT);
    EXPECT_NE(line_of(s, "GO:hello:1"), 0) << s.dump();
    EXPECT_FALSE(s.contains("command incomplete"));
    s = close_batch();

    EXPECT_EQ(dir.read("c/result.txt"), "hello\n");
    s = wait_cursor_on(0, "RESULT  .TXT", GREEN);
    EXPECT_TRUE(cell_shows(s, 1, "RUN     .SH ", GREEN, false, GREEN));
}

TEST_F(e2e_commands, a_typed_command_word_is_composed_with_each_name_and_the_parameter) {
    make_standard_drives();
    start();
    wait_first_screen();
    key("6");
    wait_cursor_on(1, entries[1].name, GREEN);
    key("\r");
    wait_cursor_on(2, entries[2].name, GREEN);
    key(".");
    answer_line(COMMAND_PROMPT, "ren");
    answer_line(PARAMETER_PROMPT, "X.BAK");
    screen_grid s = wait_in_history(CONFIRM_TEXT, 1);
    int composed = line_of(s, "ren  ALPHA.TXT  X.BAK");
    ASSERT_NE(composed, 0) << s.dump();
    EXPECT_EQ(s.find_column(composed, "ren  ALPHA.TXT  X.BAK"), 1);
    confirm(1, "y");
    s = close_batch();

    EXPECT_FALSE(dir.exists("c/alpha.txt"));
    ASSERT_TRUE(dir.exists("c/x.bak"));
    EXPECT_EQ(dir.read("c/x.bak").size(), 1234u);
    s = wait_cursor_on(0, entries[0].name, YELLOW);
    EXPECT_TRUE(cell_shows(s, 1, "BETA    .DAT", GREEN, false, GREEN));
    EXPECT_TRUE(cell_shows(s, 10, "X       .BAK", GREEN, false, GREEN));
    EXPECT_TRUE(cell_shows(s, 11, "ZETA    .TXT", GREEN, false, GREEN));
}

TEST_F(e2e_commands, a_line_beginning_with_a_dot_runs_once_and_ignores_the_selection) {
    make_standard_drives();
    start();
    wait_first_screen();
    key("6");
    wait_cursor_on(1, entries[1].name, GREEN);
    key("\r");
    wait_cursor_on(2, entries[2].name, GREEN);
    key(".");
    answer_line(COMMAND_PROMPT, ".dir /w");
    screen_grid s = tova->wait_for_text(CLOSING_TEXT);
    screen_grid all = tova->capture_with_history();
    int shown = 0;
    for (int line = 1; line <= all.height(); ++line) {
        if (all.text(line, 1, 7) == "dir /w " && all.text(line, 8, 73) == std::string(73, ' ')) shown = line;
    }
    ASSERT_NE(shown, 0) << all.dump();
    EXPECT_TRUE(has_look(all, shown, 1, 6, WHITE, false));
    // The listing of dir /w follows, in the command output's look.
    int alpha = all.find_line("ALPHA", shown + 1);
    ASSERT_NE(alpha, 0) << all.dump();
    EXPECT_TRUE(has_look(all, alpha, all.find_column(alpha, "ALPHA"), 5, CYAN, true));
    EXPECT_NE(all.find_line("ZETA", shown + 1), 0);
    EXPECT_FALSE(all.contains(PARAMETER_PROMPT));
    EXPECT_FALSE(all.contains(CONFIRM_TEXT));
    EXPECT_FALSE(all.contains("command incomplete"));
    s = close_batch();
    s = wait_cursor_on(0, entries[0].name, YELLOW);
    EXPECT_TRUE(cell_shows(s, 1, entries[1].name, GREEN, false, GREEN));
}

TEST_F(e2e_commands, an_empty_line_for_dot_returns_at_once_to_the_listing) {
    make_standard_drives();
    start();
    wait_first_screen();
    key(".");
    answer_line(COMMAND_PROMPT, "");
    screen_grid s = tova->wait_until(
        [](const screen_grid& g) { return g.text(22, 1, 77) == COMMAND_BAR && !g.contains(COMMAND_PROMPT); },
        "the listing again");
    EXPECT_FALSE(s.contains(CLOSING_TEXT));
    wait_cursor_on(0, entries[0].name, YELLOW);
}

TEST_F(e2e_commands, a_failing_command_is_told_in_red_without_the_interpreter_line) {
    make_standard_drives();
    start();
    wait_first_screen();
    key(".");
    answer_line(COMMAND_PROMPT, ".type NOSUCH.TXT");
    tova->wait_for_text(CLOSING_TEXT);
    screen_grid all = tova->capture_with_history();
    int told = all.find_line("command incomplete......");
    ASSERT_NE(told, 0) << all.dump();
    EXPECT_TRUE(has_look(all, told, 1, 24, RED, false));
    EXPECT_FALSE(all.contains("Can't find COMMAND.COM"));
    close_batch();
}

TEST_F(e2e_commands, atrb_sets_and_clears_hidden_and_read_only_on_disk_and_in_the_listing) {
    make_standard_drives();
    start();
    wait_first_screen();

    struct step {
        std::string hidden_key;
        std::string read_only_key;
        int color;
        std::string letters;
        bool hidden;
        bool read_only;
    };
    const std::vector<step> steps = {
        {"1", "1", CYAN, "__ho", true, true},
        {"0", "1", MAGENTA, "___o", false, true},
        {"x", "\r", GREEN, "___w", false, false},
    };
    int alpha_color = GREEN;
    for (const step& st : steps) {
        SCOPED_TRACE("answers " + st.hidden_key + " and " + (st.read_only_key == "\r" ? "Enter" : st.read_only_key));
        key("6");
        wait_cursor_on(1, entries[1].name, alpha_color);
        key("\r");
        wait_cursor_on(2, entries[2].name, GREEN);
        key("a");
        tova->wait_for_text("Hidden_bit(1/0)=");
        key(st.hidden_key);
        tova->wait_for_text("ReadOnly_bit(1/0)=");
        key(st.read_only_key);
        screen_grid s = wait_in_history(CONFIRM_TEXT, 1);
        // Earlier batches are still in the history: this batch's lines are
        // the last ones.
        int prompts = s.find_last_line("Hidden_bit(1/0)=");
        ASSERT_NE(prompts, 0);
        EXPECT_EQ(s.text(prompts, 1, 45), "Hidden_bit(1/0)=" + st.hidden_key + "          ReadOnly_bit(1/0)=");
        if (st.read_only_key != "\r") {
            EXPECT_EQ(s.text(prompts, 46, 1), st.read_only_key);
        }
        EXPECT_GT(s.find_last_line("atrb   ALPHA.TXT  "), prompts) << s.dump();
        confirm(1, "y");
        close_batch();

        // On disk: the write bits and user.DOSATTRIB; the archive bit stays.
        std::optional<mode_t> mode = dir.mode("c/alpha.txt");
        ASSERT_TRUE(mode.has_value());
        EXPECT_EQ((*mode & 0222) == 0, st.read_only) << std::oct << *mode;
        if (!st.read_only) {
            EXPECT_NE(*mode & 0200, 0u) << std::oct << *mode;
        }
        std::optional<unsigned> attrib = dir.dos_attrib("c/alpha.txt");
        if (st.hidden) {
            ASSERT_TRUE(attrib.has_value());
            EXPECT_NE(*attrib & 0x02, 0u);
        }
        if (attrib) {
            EXPECT_EQ((*attrib & 0x02) != 0, st.hidden) << std::hex << *attrib;
            EXPECT_NE(*attrib & 0x20, 0u) << "archive lost: " << std::hex << *attrib;
            EXPECT_EQ(*attrib & 0x04, 0u) << std::hex << *attrib;
        }

        // In the new listing: ALPHA's colour and attribute letters.
        screen_grid listing = wait_cursor_on(0, entries[0].name, YELLOW);
        EXPECT_TRUE(cell_shows(listing, 1, entries[1].name, st.color, false, st.color));
        key("6");
        listing = wait_cursor_on(1, entries[1].name, st.color);
        EXPECT_EQ(listing.text(1, 76, 4), st.letters);
        key("4");
        wait_cursor_on(0, entries[0].name, YELLOW);
        alpha_color = st.color;
    }
}

TEST_F(e2e_commands, update_copies_what_is_absent_or_older_and_keeps_what_is_newer) {
    dir.make_file_with("c/new.txt", "new source\n", utc(2020, 1, 1, 10, 0, 0));
    dir.make_file_with("c/old.txt", "old source, later\n", utc(2020, 1, 2, 10, 0, 0));
    dir.make_file_with("c/same.txt", "same source\n", utc(2020, 1, 3, 10, 0, 0));
    dir.make_file_with("d/old.txt", "old target\n", utc(2020, 1, 2, 9, 59, 58));
    dir.make_file_with("d/same.txt", "same target\n", utc(2020, 1, 3, 10, 0, 0));
    start();
    wait_first_screen();
    key("\r\r\r");
    tova->wait_until([](const screen_grid& g) { return has_look(g, 2, 31, 12, WHITE, true); }, "three selected");
    key("u");
    answer_line(PARAMETER_PROMPT, "D:");
    confirm(1, "g");
    tova->wait_for_text(CLOSING_TEXT);
    screen_grid all = tova->capture_with_history();

    // No further question after "g"; every composed line still shown.
    EXPECT_EQ(count_in(all, CONFIRM_TEXT), 1);
    int new_line = line_of(all, "update  NEW.TXT  D:");
    int old_line = line_of(all, "update  OLD.TXT  D:");
    int same_line = line_of(all, "update  SAME.TXT  D:");
    ASSERT_TRUE(new_line != 0 && old_line > new_line && same_line > old_line) << all.dump();

    int absent = all.find_line("File NOT exist in the TARGET PATH", new_line);
    ASSERT_NE(absent, 0);
    EXPECT_LT(absent, old_line);
    int copy_notice = all.find_line("Copy it!", absent);
    ASSERT_NE(copy_notice, 0);
    EXPECT_TRUE(has_look(all, copy_notice, 1, 8, WHITE, true));
    EXPECT_EQ(all.text(copy_notice + 1), std::string(80, ' '));
    EXPECT_EQ(all.text(copy_notice + 2, 1, 23), "copy NEW.TXT  D:NEW.TXT");

    int older = all.find_line("File ALREADY exist in the TARGET PATH    and it is OLDer", old_line);
    ASSERT_NE(older, 0) << all.dump();
    EXPECT_LT(older, same_line);
    EXPECT_TRUE(has_look(all, older, 42, 15, GREEN, true));
    EXPECT_NE(all.find_line("copy OLD.TXT  D:OLD.TXT", older), 0);

    int newer = all.find_line("File ALREADY exist in the TARGET PATH    but it is NEWer", same_line);
    ASSERT_NE(newer, 0) << all.dump();
    EXPECT_TRUE(has_look(all, newer, 42, 15, RED, true));
    EXPECT_FALSE(all.contains("copy SAME.TXT"));
    EXPECT_FALSE(all.contains("command incomplete"));
    close_batch();

    EXPECT_EQ(dir.read("d/new.txt"), "new source\n");
    EXPECT_EQ(dir.mtime("d/new.txt"), std::optional<time_t>(utc(2020, 1, 1, 10, 0, 0)));
    EXPECT_EQ(dir.read("d/old.txt"), "old source, later\n");
    EXPECT_EQ(dir.mtime("d/old.txt"), std::optional<time_t>(utc(2020, 1, 2, 10, 0, 0)));
    EXPECT_EQ(dir.read("d/same.txt"), "same target\n");
    screen_grid s = wait_cursor_on(0, "NEW     .TXT", GREEN);
    EXPECT_TRUE(cell_shows(s, 1, "OLD     .TXT", GREEN, false, GREEN));
    EXPECT_TRUE(cell_shows(s, 2, "SAME    .TXT", GREEN, false, GREEN));
}

// COMSPEC set to the empty text, or to a program that is not there: the
// interpreter is missing, and every attempt says so.
class e2e_commands_interpreter : public tova_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(e2e_commands_interpreter, a_missing_interpreter_gives_cant_find_command_com) {
    make_standard_drives();
    start({}, {{"COMSPEC", GetParam()}});
    wait_first_screen();
    key("6");
    wait_cursor_on(1, standard_listing()[1].name, GREEN);
    key("\r");
    wait_cursor_on(2, standard_listing()[2].name, GREEN);
    key("t");
    answer_line(PARAMETER_PROMPT, "");
    confirm(1, "y");
    tova->wait_for_text(CLOSING_TEXT);
    screen_grid all = tova->capture_with_history();
    int told = all.find_line("command incomplete......");
    ASSERT_NE(told, 0) << all.dump();
    EXPECT_TRUE(has_look(all, told, 1, 24, RED, false));
    EXPECT_EQ(all.text(told + 1, 1, 23), "Can't find COMMAND.COM ");
    EXPECT_TRUE(has_look(all, told + 1, 1, 22, RED, false));
    screen_grid s = close_batch();
    EXPECT_TRUE(cell_shows(s, 1, standard_listing()[1].name, GREEN, false, GREEN));
}

INSTANTIATE_TEST_SUITE_P(comspec, e2e_commands_interpreter,
                         ::testing::Values(std::string(""), std::string("/nonexistent/tova-e2e/COMMAND.COM")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param.empty() ? std::string("empty") : std::string("missing_program");
                         });

}  // namespace
}  // namespace e2e
