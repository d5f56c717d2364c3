// Command batches through the real tova and the real tovacmd: what the
// dialogue shows, what happens on disk, and the listing drawn afterwards.
#include <sys/stat.h>

#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

using support::dialogue::ALREADY_TEXT;
using support::dialogue::COPY_IT_TEXT;
using support::dialogue::FAILURE_TEXT;
using support::dialogue::HIDDEN_PROMPT;
using support::dialogue::NEWER_TEXT;
using support::dialogue::NO_INTERPRETER;
using support::dialogue::NOT_THERE_TEXT;
using support::dialogue::OLDER_TEXT;
using support::dialogue::READ_ONLY_PROMPT;
using support::dialogue::SELECTED_TEXT;

// Makes no drives in a set-up of its own: each test makes the standard ones or its own files
// before start(). A test then selects entries, gives a command key, answers the prompts, and
// checks the dialogue before close_batch() brings the new listing. Files on disk are mostly looked
// at after that.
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
    // Two Enters select entries 1 and 2, because each one moves the cursor on; it ends on entry 3.
    key("\r\r");
    wait_cursor_on(3, entries[3].name, GREEN);
    key("c");
    screen_grid s = tova->wait_for_text(PARAMETER_PROMPT);
    int selected_line = line_of(s, SELECTED_TEXT);
    ASSERT_NE(selected_line, 0) << s.dump();
    // 16 columns of heading and 16 for each name with its bar and blanks: 48 in all.
    EXPECT_EQ(s.text(selected_line, 1, 48), "Selected file=  ALPHA   .TXT|   BETA    .DAT|   ");
    EXPECT_TRUE(has_look(s, selected_line, 1, 16, CYAN, false));
    EXPECT_TRUE(has_look(s, selected_line, 17, 32, WHITE, false));
    // The command word is already there: "c" supplies "copy", and just the parameter is left to
    // type.
    EXPECT_EQ(s.text(selected_line + 1, 1, 40), std::string(COMMAND_PROMPT) + "copy ");
    answer_line(PARAMETER_PROMPT, "D:");

    // The question is counted over the whole history, since earlier ones stay there: the second
    // file waits for the second question.
    s = wait_in_history(CONFIRM_TEXT, 1);
    EXPECT_NE(line_of(s, "copy   ALPHA.TXT  D:"), 0) << s.dump();
    confirm(1, "y");
    s = wait_in_history(CONFIRM_TEXT, 2);
    int second = line_of(s, "copy   BETA.DAT  D:");
    ASSERT_NE(second, 0) << s.dump();
    // The composed line begins at the left edge, not behind a prompt or a rest of the previous
    // answer.
    EXPECT_EQ(s.find_column(second, "copy   BETA.DAT  D:"), 1);
    EXPECT_TRUE(has_look(s, second, 1, 19, WHITE, false));
    confirm(2, "y");
    s = close_batch();

    // On disk: both copies, with the content and the stamp of the source.
    ASSERT_TRUE(dir.exists("d/alpha.txt"));
    ASSERT_TRUE(dir.exists("d/beta.dat"));
    EXPECT_EQ(dir.read("d/alpha.txt"), dir.read("c/alpha.txt"));
    EXPECT_EQ(dir.read("d/beta.dat"), dir.read("c/beta.dat"));
    // The seconds are even in both stamps, as a DOS file time counts in steps of two seconds.
    EXPECT_EQ(dir.mtime("d/alpha.txt"), std::optional<time_t>(utc(1989, 3, 15, 14, 5, 32)));
    EXPECT_EQ(dir.mtime("d/beta.dat"), std::optional<time_t>(utc(2000, 3, 1, 0, 0, 0)));

    // The new listing: nothing selected any more.
    s = wait_cursor_on(0, entries[0].name, YELLOW);
    // Entries 1 and 2 were selected before the batch and must be back in their own colours.
    for (int i = 1; i < static_cast<int>(entries.size()); ++i)
        EXPECT_TRUE(cell_shows(s, i, entries[static_cast<size_t>(i)].name, entries[static_cast<size_t>(i)].color, false,
                               entries[static_cast<size_t>(i)].color));
    // Drive D: lists the copies beside its own file.
    key("0");
    tova->wait_for_text("Drive =>");
    key("d");
    tova->wait_until([](const screen_grid& g) { return g.text(1, 1, 16) == "TOVA @0.5D:\\>*.*"; }, "D:");
    // The listing is sorted by name, so the copies come before DATA.TXT, and the cursor starts on
    // the first of them.
    s = wait_cursor_on(0, "ALPHA   .TXT", GREEN);
    EXPECT_TRUE(cell_shows(s, 1, "BETA    .DAT", GREEN, false, GREEN));
    EXPECT_TRUE(cell_shows(s, 2, "DATA    .TXT", GREEN, false, GREEN));
    EXPECT_EQ(s.text(1, 43, 37), "1989-03-15(WED)14:05:32     1234 ___w");
}

// One batch from the keys to the listing drawn after it: the selection,
// the command key (and for "." the typed word), the parameter, each
// composed line with its answer, what the commands showed, what they left
// on disk, and the new listing.
struct cursor_step {
    std::string keys;
    int cursor;  // the entry the cursor is on afterwards
    const char* name;
    int color;  // the cursor cell's colour; WHITE for a selected one
};

// One per selected file, in the order of the listing. The answer is the key for that file's
// question; Escape leaves the file alone and the batch goes on.
struct composed_line {
    const char* line;
    const char* answer;
};

// A file that must still be there, or be there now. The size is ignored when content is given, so
// the table then has 0.
struct file_after {
    const char* path;
    const char* content;  // nullptr: only the size counts
    size_t size;
};

struct cell_after {
    int index;
    const char* name;
    int color;
};

struct batch_case {
    const char* name;
    // Files on drive C: (made executable when the mode says so); none for
    // the standard drives.
    std::vector<std::pair<const char*, const char*>> files;
    // Applied to every file of the case; without files of its own a case does not use it.
    mode_t mode;
    std::vector<cursor_step> selection;
    std::string command_key;
    const char* word;  // typed at the command prompt after "."; nullptr for a fixed word
    const char* parameter;
    std::vector<composed_line> composed;
    // Lines the commands showed, one below the other from column 1.
    std::vector<std::string> shown;
    std::vector<const char*> gone;
    std::vector<file_after> kept;
    cell_after cursor;  // where the cursor stands in the new listing
    // Further cells that must be there unselected; the one under the cursor is checked on its own.
    std::vector<cell_after> cells;
    // Also the number of the first free cell, since cells count from 0.
    int entries_after;  // how many entries the new listing has
};

// Found by GoogleTest through the argument's type, so a failing case is reported by its name and
// not as raw bytes.
void PrintTo(const batch_case& c, std::ostream* os) { *os << c.name; }

const batch_case BATCHES[] = {
    {"delete_asks_for_each_file_and_escape_spares_one",
     {},
     0644,
     {{"666", 3, "DELTA   .TXT", GREEN}, {"\r\r", 5, "GAMMA   .TXT", MAGENTA}},
     "d",
     nullptr,
     "",
     {{"del    DELTA.TXT  ", "y"}, {"del    EPSILON.DAT  ", "\x1b"}},
     {},
     {"c/delta.txt"},
     {{"c/epsilon.dat", nullptr, 99999}},
     {0, "SUB         ", YELLOW},
     {{3, "EPSILON .DAT", GREEN}, {10, "ZETA    .TXT", GREEN}},
     11},
    {"type_shows_the_file_on_the_screen",
     {{"c/notes.txt", "first line of notes\nsecond line\n"}},
     0644,
     {{"\r", 0, "NOTES   .TXT", WHITE}},
     "t",
     nullptr,
     "",
     {{"type   NOTES.TXT  ", "y"}},
     {"first line of notes", "second line "},
     {},
     {{"c/notes.txt", "first line of notes\nsecond line\n", 0}},
     {0, "NOTES   .TXT", GREEN},
     {},
     1},
    {"go_runs_the_selected_program_with_the_parameter",
     {{"c/run.sh", "#!/bin/sh\necho \"GO:$1:$#\"\necho \"$1\" > result.txt\n"}},
     0755,
     {{"\r", 0, "RUN     .SH ", WHITE}},
     "g",
     nullptr,
     "hello",
     {{"   RUN.SH  hello", "y"}},
     {"GO:hello:1"},
     {},
     {{"c/result.txt", "hello\n", 0}},
     {0, "RESULT  .TXT", GREEN},
     {{1, "RUN     .SH ", GREEN}},
     2},
    {"a_typed_command_word_is_composed_with_each_name_and_the_parameter",
     {},
     0644,
     {{"6", 1, "ALPHA   .TXT", GREEN}, {"\r", 2, "BETA    .DAT", GREEN}},
     ".",
     "ren",
     "X.BAK",
     {{"ren  ALPHA.TXT  X.BAK", "y"}},
     {},
     {"c/alpha.txt"},
     {{"c/x.bak", nullptr, 1234}},
     {0, "SUB         ", YELLOW},
     {{1, "BETA    .DAT", GREEN}, {10, "X       .BAK", GREEN}, {11, "ZETA    .TXT", GREEN}},
     12},
};

class e2e_command_batch : public tova_test, public ::testing::WithParamInterface<batch_case> {};

TEST_P(e2e_command_batch, composes_confirms_runs_and_lists_again) {
    const batch_case& c = GetParam();
    // No files of its own means the standard drives; otherwise drive C: holds just the files of
    // the case, which keeps its listing short.
    if (c.files.empty()) make_standard_drives();
    for (const auto& [path, content] : c.files) {
        dir.make_file_with(path, content, utc(2000, 3, 1, 0, 0, 0));
        // The mode is set after the content is written, and both before the start, so the first
        // listing already shows the final attributes.
        dir.set_mode(path, c.mode);
    }
    start();
    wait_first_screen();
    for (const cursor_step& step : c.selection) {
        key(step.keys);
        wait_cursor_on(step.cursor, step.name, step.color);
    }
    key(c.command_key);
    // The prompt for a command word comes only with "."; the other keys bring their word along.
    if (c.word) answer_line(COMMAND_PROMPT, c.word);
    answer_line(PARAMETER_PROMPT, c.parameter);
    for (size_t i = 0; i < c.composed.size(); ++i) {
        // Questions are counted from 1, the composed lines from 0.
        const int count = static_cast<int>(i) + 1;
        screen_grid s = wait_in_history(CONFIRM_TEXT, count);
        // The last match is taken, because the history may hold the same text further up.
        const int composed = s.find_last_line(c.composed[i].line);
        ASSERT_NE(composed, 0) << c.composed[i].line << "\n" << s.dump();
        EXPECT_EQ(s.find_column(composed, c.composed[i].line), 1);
        confirm(count, c.composed[i].answer);
    }
    screen_grid s = tova->wait_for_text(CLOSING_TEXT);
    if (!c.shown.empty()) {
        // The first line is searched for, and the others must follow directly below it, so a line
        // slipped in between fails the test.
        const int first = s.find_line(c.shown[0]);
        ASSERT_NE(first, 0) << s.dump();
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(s.text(first + static_cast<int>(i), 1, static_cast<int>(c.shown[i].size())), c.shown[i])
                << s.dump();
        }
    }
    EXPECT_FALSE(s.contains(FAILURE_TEXT)) << s.dump();
    close_batch();

    for (const char* path : c.gone) EXPECT_FALSE(dir.exists(path)) << path;
    for (const file_after& f : c.kept) {
        ASSERT_TRUE(dir.exists(f.path)) << f.path;
        if (f.content) {
            EXPECT_EQ(dir.read(f.path), f.content) << f.path;
        } else {
            EXPECT_EQ(dir.read(f.path).size(), f.size) << f.path;
        }
    }
    // The new listing is awaited here; the cells after it are read from that same screen.
    s = wait_cursor_on(c.cursor.index, c.cursor.name, c.cursor.color);
    for (const cell_after& cell : c.cells)
        EXPECT_TRUE(cell_shows(s, cell.index, cell.name, cell.color, false, cell.color));
    // Nothing stands behind the last entry.
    const int column = cell_column(c.entries_after);
    EXPECT_EQ(s.text(cell_line(c.entries_after), column, 81 - column), std::string(81 - column, ' ')) << s.dump();
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(e2e_commands, e2e_command_batch, ::testing::ValuesIn(BATCHES),
                         [](const ::testing::TestParamInfo<batch_case>& info) { return std::string(info.param.name); });

TEST_F(e2e_commands, a_line_beginning_with_a_dot_runs_once_and_ignores_the_selection) {
    make_standard_drives();
    start();
    wait_first_screen();
    key("6");
    wait_cursor_on(1, entries[1].name, GREEN);
    // Selects ALPHA, so that there is a selection for the dotted line to ignore.
    key("\r");
    wait_cursor_on(2, entries[2].name, GREEN);
    key(".");
    answer_line(COMMAND_PROMPT, ".dir /w");
    screen_grid s = tova->wait_for_text(CLOSING_TEXT);
    // The output can have pushed the command line off the screen, so the history is searched as
    // well.
    screen_grid all = tova->capture_with_history();
    int shown = 0;
    for (int line = 1; line <= all.height(); ++line) {
        // The whole line must be "dir /w" and blanks, 7 + 73 = 80 columns. That tells it from the
        // line where ".dir /w" was typed behind the prompt. If there are several, the last one
        // counts.
        if (all.text(line, 1, 7) == "dir /w " && all.text(line, 8, 73) == std::string(73, ' ')) shown = line;
    }
    ASSERT_NE(shown, 0) << all.dump();
    EXPECT_TRUE(has_look(all, shown, 1, 6, WHITE, false));
    // The listing of dir /w follows, in the command output's look.
    int alpha = all.find_line("ALPHA", shown + 1);
    // The search starts below the command line, so names from the listing drawn before the batch
    // do not count.
    ASSERT_NE(alpha, 0) << all.dump();
    EXPECT_TRUE(has_look(all, alpha, all.find_column(alpha, "ALPHA"), 5, CYAN, true));
    EXPECT_NE(all.find_line("ZETA", shown + 1), 0);
    // Neither a parameter nor a confirmation is asked for, although a file was selected.
    EXPECT_FALSE(all.contains(PARAMETER_PROMPT));
    EXPECT_FALSE(all.contains(CONFIRM_TEXT));
    EXPECT_FALSE(all.contains(FAILURE_TEXT));
    s = close_batch();
    s = wait_cursor_on(0, entries[0].name, YELLOW);
    // ALPHA is no longer selected, even though the command made no use of the selection.
    EXPECT_TRUE(cell_shows(s, 1, entries[1].name, GREEN, false, GREEN));
}

TEST_F(e2e_commands, an_empty_line_for_dot_returns_at_once_to_the_listing) {
    make_standard_drives();
    start();
    wait_first_screen();
    key(".");
    answer_line(COMMAND_PROMPT, "");
    // The command bar alone is not enough: the prompt must be gone as well, so that the screen is
    // really the new one.
    screen_grid s = tova->wait_until(
        [](const screen_grid& g) { return g.text(22, 1, 77) == COMMAND_BAR && !g.contains(COMMAND_PROMPT); },
        "the listing again");
    // No command ran, so there is no closing question to answer either.
    EXPECT_FALSE(s.contains(CLOSING_TEXT));
    wait_cursor_on(0, entries[0].name, YELLOW);
}

TEST_F(e2e_commands, a_failing_command_is_told_in_red_without_the_interpreter_line) {
    make_standard_drives();
    start();
    wait_first_screen();
    key(".");
    // The interpreter itself starts and the command in it fails. The red line must come for this
    // too, but without the notice of a missing interpreter.
    answer_line(COMMAND_PROMPT, ".type NOSUCH.TXT");
    tova->wait_for_text(CLOSING_TEXT);
    screen_grid all = tova->capture_with_history();
    int told = all.find_line(FAILURE_TEXT);
    ASSERT_NE(told, 0) << all.dump();
    EXPECT_TRUE(has_look(all, told, 1, 24, RED, false));
    EXPECT_FALSE(all.contains(NO_INTERPRETER));
    close_batch();
}

TEST_F(e2e_commands, atrb_sets_and_clears_hidden_and_read_only_on_disk_and_in_the_listing) {
    make_standard_drives();
    start();
    wait_first_screen();

    // The two keys typed at the questions, then what they lead to: ALPHA's colour and letters in
    // the listing and its attributes on disk.
    struct step {
        std::string hidden_key;
        std::string read_only_key;
        int color;
        std::string letters;
        bool hidden;
        bool read_only;
    };
    // The steps build on one another: each starts from the attributes the one before left on
    // ALPHA. The last shows that "x" and Enter, neither of them "1", both count as no.
    const std::vector<step> steps = {
        {"1", "1", CYAN, "__ho", true, true},
        {"0", "1", MAGENTA, "___o", false, true},
        {"x", "\r", GREEN, "___w", false, false},
    };
    // The colour ALPHA has in the current listing. The wait for the cursor needs it, and it
    // changes with every batch.
    int alpha_color = GREEN;
    // Each batch adds its question to the history: the n-th batch waits for
    // the n-th one, not the one an earlier batch left there.
    int batch = 0;
    for (const step& st : steps) {
        ++batch;
        SCOPED_TRACE("answers " + st.hidden_key + " and " + (st.read_only_key == "\r" ? "Enter" : st.read_only_key));
        key("6");
        wait_cursor_on(1, entries[1].name, alpha_color);
        key("\r");
        wait_cursor_on(2, entries[2].name, GREEN);
        key("a");
        tova->wait_for_text(HIDDEN_PROMPT);
        key(st.hidden_key);
        tova->wait_for_text(READ_ONLY_PROMPT);
        key(st.read_only_key);
        screen_grid s = wait_in_history(CONFIRM_TEXT, batch);
        // Earlier batches are still in the history: this batch's lines are
        // the last ones.
        int prompts = s.find_last_line(HIDDEN_PROMPT);
        ASSERT_NE(prompts, 0);
        // Both questions and the first answer share one line, 45 columns long, so the second
        // answer stands in column 46.
        EXPECT_EQ(s.text(prompts, 1, 45), HIDDEN_PROMPT + st.hidden_key + READ_ONLY_PROMPT);
        // Enter leaves no character behind it, so there is nothing to compare.
        if (st.read_only_key != "\r") {
            EXPECT_EQ(s.text(prompts, 46, 1), st.read_only_key);
        }
        EXPECT_GT(s.find_last_line("atrb   ALPHA.TXT  "), prompts) << s.dump();
        confirm(batch, "y");
        close_batch();

        // On disk: the write bits and user.DOSATTRIB; the archive bit stays.
        std::optional<mode_t> mode = dir.mode("c/alpha.txt");
        ASSERT_TRUE(mode.has_value());
        // Read-only means that no write bit is left, for owner, group or others. For a writable
        // file the owner's bit is required below.
        EXPECT_EQ((*mode & 0222) == 0, st.read_only) << std::oct << *mode;
        if (!st.read_only) {
            EXPECT_NE(*mode & 0200, 0u) << std::oct << *mode;
        }
        // The attribute may be absent when the file is not hidden; it must exist for a hidden one.
        // If it is there, its hidden bit (0x02) has to match, archive (0x20) must be set and
        // system (0x04) clear.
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
        // The four letters close the information line, in columns 76 to 79.
        EXPECT_EQ(listing.text(1, 76, 4), st.letters);
        // Back to entry 0, so that the next round's "6" leads to ALPHA again.
        key("4");
        wait_cursor_on(0, entries[0].name, YELLOW);
        alpha_color = st.color;
    }
}

TEST_F(e2e_commands, update_copies_what_is_absent_or_older_and_keeps_what_is_newer) {
    dir.make_file_with("c/new.txt", "new source\n", utc(2020, 1, 1, 10, 0, 0));
    dir.make_file_with("c/old.txt", "old source, later\n", utc(2020, 1, 2, 10, 0, 0));
    dir.make_file_with("c/same.txt", "same source\n", utc(2020, 1, 3, 10, 0, 0));
    // Two seconds older than its source, the smallest difference a DOS file time can show. The
    // same.txt pair has equal stamps and so tests the other side of the limit.
    dir.make_file_with("d/old.txt", "old target\n", utc(2020, 1, 2, 9, 59, 58));
    dir.make_file_with("d/same.txt", "same target\n", utc(2020, 1, 3, 10, 0, 0));
    start();
    wait_first_screen();
    key("\r\r\r");
    // Each Enter selects a file and moves on, so the third cell, at column 31, is the last to turn
    // white and reversed.
    tova->wait_until([](const screen_grid& g) { return has_look(g, 2, 31, 12, WHITE, true); }, "three selected");
    key("u");
    answer_line(PARAMETER_PROMPT, "D:");
    // "g" says yes to this file and to those after it, so no second question may appear.
    confirm(1, "g");
    tova->wait_for_text(CLOSING_TEXT);
    screen_grid all = tova->capture_with_history();

    // No further question after "g"; every composed line still shown.
    EXPECT_EQ(count_in(all, CONFIRM_TEXT), 1);
    int new_line = line_of(all, "update  NEW.TXT  D:");
    int old_line = line_of(all, "update  OLD.TXT  D:");
    int same_line = line_of(all, "update  SAME.TXT  D:");
    // The composed lines must come in listing order. Their positions then mark off the part of the
    // history that belongs to each file.
    ASSERT_TRUE(new_line != 0 && old_line > new_line && same_line > old_line) << all.dump();

    // Searched from NEW.TXT's line on and required to lie before OLD.TXT's, so that the notice
    // belongs to this file.
    int absent = all.find_line(NOT_THERE_TEXT, new_line);
    ASSERT_NE(absent, 0);
    EXPECT_LT(absent, old_line);
    int copy_notice = all.find_line(COPY_IT_TEXT, absent);
    ASSERT_NE(copy_notice, 0);
    EXPECT_TRUE(has_look(all, copy_notice, 1, 8, WHITE, true));
    // One blank line separates the notice from the copy command that follows it.
    EXPECT_EQ(all.text(copy_notice + 1), std::string(80, ' '));
    EXPECT_EQ(all.text(copy_notice + 2, 1, 23), "copy NEW.TXT  D:NEW.TXT");

    int older = all.find_line(ALREADY_TEXT + OLDER_TEXT, old_line);
    ASSERT_NE(older, 0) << all.dump();
    EXPECT_LT(older, same_line);
    // The first text takes 41 columns, so the word on the age begins in column 42; that part alone
    // has the colour.
    EXPECT_TRUE(has_look(all, older, 42, 15, GREEN, true));
    EXPECT_NE(all.find_line("copy OLD.TXT  D:OLD.TXT", older), 0);

    // Equal stamps are reported with the text for a newer target: a file is copied only when the
    // target is older or absent.
    int newer = all.find_line(ALREADY_TEXT + NEWER_TEXT, same_line);
    ASSERT_NE(newer, 0) << all.dump();
    EXPECT_TRUE(has_look(all, newer, 42, 15, RED, true));
    EXPECT_FALSE(all.contains("copy SAME.TXT"));
    EXPECT_FALSE(all.contains(FAILURE_TEXT));
    close_batch();

    EXPECT_EQ(dir.read("d/new.txt"), "new source\n");
    // The copy takes over the source's stamp, so a further update would find the two equal and
    // leave the file alone.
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
    // No arguments for the program, just COMSPEC in its environment with the value under test.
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
    int told = all.find_line(FAILURE_TEXT);
    ASSERT_NE(told, 0) << all.dump();
    EXPECT_TRUE(has_look(all, told, 1, 24, RED, false));
    // The second notice stands directly below the first. Its text is 22 columns long, and the
    // blank in column 23 shows that it ends there.
    EXPECT_EQ(all.text(told + 1, 1, 23), NO_INTERPRETER + " ");
    EXPECT_TRUE(has_look(all, told + 1, 1, 22, RED, false));
    screen_grid s = close_batch();
    // The batch ends in the usual way even though nothing could run: there is a new listing, with
    // the selection gone.
    EXPECT_TRUE(cell_shows(s, 1, standard_listing()[1].name, GREEN, false, GREEN));
}

INSTANTIATE_TEST_SUITE_P(comspec, e2e_commands_interpreter,
                         ::testing::Values(std::string(""), std::string("/nonexistent/tova-e2e/COMMAND.COM")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // A test name can be neither empty nor a path, so the two values get
                             // words of their own.
                             return info.param.empty() ? std::string("empty") : std::string("missing_program");
                         });

}  // namespace
}  // namespace e2e
