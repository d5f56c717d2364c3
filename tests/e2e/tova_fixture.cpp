/*
 * Builds two drive folders with fixed contents, runs the program on them in a tmux session and
 * judges the screens it shows. The expected rows in standard_listing() and the files made by
 * make_standard_drives() describe the same entries and have to change together. start() returns
 * when the tmux session is up, and wait_first_screen() then waits for the program's own display.
 * Checks hand back an AssertionResult that names the first difference, and the typing helpers wait
 * for the terminal to leave line mode before they send anything.
 */
#include "e2e/tova_fixture.h"

#include <sys/statvfs.h>

#include <chrono>

namespace e2e {

const std::vector<listed>& standard_listing() {
    static const std::vector<listed> entries = {
        {"SUB         ", YELLOW, "2000-02-29(TUE)23:59:58        0 d__w"},
        {"ALPHA   .TXT", GREEN, "1989-03-15(WED)14:05:32     1234 ___w"},
        {"BETA    .DAT", GREEN, "2000-03-01(WED)00:00:00     2048 ___w"},
        {"DELTA   .TXT", GREEN, "1980-01-01(TUE)00:00:00       10 ___w"},
        {"EPSILON .DAT", GREEN, "2024-12-25(WED)12:00:00    99999 ___w"},
        {"GAMMA   .TXT", MAGENTA, "1989-03-15(WED)14:05:32      500 ___o"},
        {"HIDDEN  .TXT", CYAN, "2000-02-29(TUE)10:20:30      300 __hw"},
        {"KAPPA   .TXT", GREEN, "2024-12-25(WED)08:09:10        7 ___w"},
        {"LAMBDA  .DAT", GREEN, "2000-03-01(WED)00:00:02   123456 ___w"},
        {"MU      .TXT", GREEN, "1980-01-01(TUE)00:00:00        0 ___w"},
        {"SYSTEM  .BIN", RED, "2024-12-25(WED)12:00:00       42 _s_w"},
        {"ZETA    .TXT", GREEN, "2000-02-29(TUE)00:00:00        1 ___w"},
    };
    return entries;
}

::testing::AssertionResult has_look(const screen_grid& s, int line, int column, int length, int fg, bool reverse,
                                    bool underline) {
    // Columns count from 1 and the stretch ends before column + length. The first cell that
    // differs ends the check, and a length of 0 passes.
    for (int c = column; c < column + length; ++c) {
        const screen_cell& cell = s.at(line, c);
        if (cell.fg != fg || cell.reverse != reverse || cell.underline != underline) {
            screen_cell wanted;
            // Taking over the glyph on the screen makes the two descriptions in the message differ
            // in look only.
            wanted.glyph = cell.glyph;
            wanted.fg = fg;
            wanted.reverse = reverse;
            wanted.underline = underline;
            return ::testing::AssertionFailure()
                   << "line " << line << " column " << c << " is " << describe(cell) << ", not " << describe(wanted)
                   << "; line " << line << ": \"" << s.text(line) << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult cell_shows(const screen_grid& s, int i, const std::string& name, int fg, bool reverse,
                                      int blank_fg) {
    int line = cell_line(i);
    int column = cell_column(i);
    // A cell is 15 columns wide, 12 for the name and 3 blanks, so name must come padded to its 12
    // characters. Text is compared before looks, so that a wrong entry is reported as such and not
    // as a wrong colour.
    std::string shown = s.text(line, column, 15);
    if (shown != name + "   ") {
        return ::testing::AssertionFailure()
               << "cell " << i << " shows \"" << shown << "\", not \"" << name << "   \"\n"
               << s.dump();
    }
    ::testing::AssertionResult name_look = has_look(s, line, column, 12, fg, reverse);
    if (!name_look) return name_look << " (cell " << i << ")";
    ::testing::AssertionResult blanks_look = has_look(s, line, column + 12, 3, blank_fg, false);
    if (!blanks_look) return blanks_look << " (blanks of cell " << i << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_look(const screen_grid& want, const screen_grid& got, int line, int column,
                                     int length) {
    for (int c = column; c < column + length; ++c) {
        // Two cells count as equal when describe() gives the same text for both.
        if (describe(want.at(line, c)) != describe(got.at(line, c)))
            return ::testing::AssertionFailure()
                   << "line " << line << " column " << c << ": " << describe(want.at(line, c)) << " before, "
                   << describe(got.at(line, c)) << " now";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_screen(const screen_grid& want, const screen_grid& got) {
    // The bounds are those of the session's 80 by 25 pane, so both grids should be plain captures
    // of it, not ones with history.
    for (int line = 1; line <= 25; ++line) {
        ::testing::AssertionResult same = same_look(want, got, line, 1, 80);
        if (!same) return same << "; the screen now:\n" << got.dump();
    }
    return ::testing::AssertionSuccess();
}

int count_in(const screen_grid& s, const std::string& text) {
    int count = 0;
    for (int line = 1; line <= s.height(); ++line) {
        std::string t = s.text(line);
        // The search resumes one character after each hit, so overlapping hits count: "aa" stands
        // twice in "aaa". Text that runs over the end of a line is not found.
        for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++count;
    }
    return count;
}

// Uses the blocks open to ordinary users, which can be fewer than all free blocks, in units of
// f_frsize: 1000 blocks of 4096 give 4096000. A failed query gives 0, the same as a full file
// system.
unsigned long long free_bytes(const std::string& path) {
    struct statvfs v {};
    if (statvfs(path.c_str(), &v) != 0) return 0;
    return static_cast<unsigned long long>(v.f_bavail) * v.f_frsize;
}

free_space_watch::free_space_watch(const std::string& path) : path_(path) {
    // The first sample is taken before the thread starts, so both extremes hold a real figure from
    // the beginning. They are plain integers that the thread goes on writing; call stop() before
    // reading lowest() or highest(), since its join is what orders those writes before the reads.
    lowest_ = highest_ = free_bytes(path_);
    sampler_ = std::thread([this] {
        while (running_) {
            const unsigned long long now = free_bytes(path_);
            if (now < lowest_) lowest_ = now;
            if (now > highest_) highest_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

free_space_watch::~free_space_watch() { stop(); }

// A second call does nothing more, which lets the destructor call it after a test already has. The
// join is required, as destroying a std::thread that is still joinable ends the whole process.
void free_space_watch::stop() {
    running_ = false;
    if (sampler_.joinable()) sampler_.join();
}

::testing::AssertionResult free_text_between(const std::string& text, unsigned long long before,
                                             unsigned long long after) {
    static const std::string UNITS = "KMGTPE";
    unsigned long long low = before < after ? before : after;
    unsigned long long high = before < after ? after : before;
    if (text.size() != 8) return ::testing::AssertionFailure() << "free text \"" << text << "\" is not 8 wide";
    size_t first = text.find_first_not_of(' ');
    size_t end = text.size();
    unsigned long long scale = 1;
    int unit = -1;
    // The position of the letter sets the scale: K is unit 0 with 1024, M is unit 1 with 1048576.
    // Without a letter the unit stays -1 and the scale 1, so the figure is a count of bytes.
    if (first != std::string::npos && UNITS.find(text.back()) != std::string::npos) {
        unit = static_cast<int>(UNITS.find(text.back()));
        for (int k = 0; k <= unit; ++k) scale *= 1024;
        --end;
    }
    // Catches text of blanks only, and a unit letter with no digit before it, where first and end
    // meet.
    if (first == std::string::npos || first >= end)
        return ::testing::AssertionFailure() << "free text \"" << text << "\" holds no figure";
    unsigned long long shown = 0;
    for (size_t i = first; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return ::testing::AssertionFailure() << "free text \"" << text << "\" is no figure";
        shown = shown * 10 + static_cast<unsigned long long>(text[i] - '0');
    }
    // A lone 0 is a proper figure; only a 0 with more digits behind it is refused.
    if (text[first] == '0' && end - first > 1)
        return ::testing::AssertionFailure() << "free text \"" << text << "\" has a leading zero";
    // The figure in its unit covers [shown * scale, (shown + 1) * scale).
    unsigned long long from = shown * scale;
    // This end is inclusive: "  97657K" stands for 100000768 to 100001791 bytes. The text passes
    // when that range and the one from low to high share at least one count.
    unsigned long long to = from + scale - 1;
    if (to < low || from > high)
        return ::testing::AssertionFailure()
               << "free text \"" << text << "\" is no count between " << low << " and " << high;
    // A unit only when the figure in the unit below it would not fit in
    // the eight characters (its letter included).
    if (unit >= 0) {
        // Plain bytes can fill all eight characters, so K is right only from 100000000 bytes on.
        // Below a larger unit, the letter leaves seven digits, so M needs at least 10000000 units
        // of 1024. The test uses high because it is enough that some count in the range calls for
        // the unit.
        unsigned long long below = scale / 1024;
        unsigned long long too_wide = unit == 0 ? 100000000ULL : 10000000ULL;
        if (high / below < too_wide)
            return ::testing::AssertionFailure()
                   << "free text \"" << text << "\" takes a larger unit than " << high << " bytes need";
    }
    return ::testing::AssertionSuccess();
}

void tova_test::SetUp() {
    // A fatal failure here makes gtest skip the test body, so no test runs without its tree.
    ASSERT_FALSE(dir.root().empty());
    dir.make_dir("c");
    dir.make_dir("d");
    // The tmux session's own files go beside the two drives, where they cannot turn up in a
    // listing.
    dir.make_dir("session");
}

void tova_test::make_standard_drives() const {
    dir.make_dir("c/sub");
    dir.make_file("c/sub/inner.txt", 77, utc(2024, 12, 25, 12, 0, 0));
    // Must follow the creation of inner.txt, since adding a file to a folder changes the folder's
    // modification time.
    dir.set_mtime("c/sub", utc(2000, 2, 29, 23, 59, 58));
    dir.make_file("c/alpha.txt", 1234, utc(1989, 3, 15, 14, 5, 32));
    dir.make_file("c/beta.dat", 2048, utc(2000, 3, 1, 0, 0, 0));
    dir.make_file("c/delta.txt", 10, utc(1980, 1, 1, 0, 0, 0));
    dir.make_file("c/epsilon.dat", 99999, utc(2024, 12, 25, 12, 0, 0));
    dir.make_file("c/gamma.txt", 500, utc(1989, 3, 15, 14, 5, 32));
    dir.set_mode("c/gamma.txt", 0444);
    dir.make_file("c/hidden.txt", 300, utc(2000, 2, 29, 10, 20, 30));
    // The attribute text is what sets this entry apart: its row in standard_listing() has the h
    // mark and CYAN, while the file mode is left as it was made.
    dir.set_dosattrib("c/hidden.txt", "0x22");
    // An odd second: DOS keeps two-second steps.
    dir.make_file("c/kappa.txt", 7, utc(2024, 12, 25, 8, 9, 11));
    dir.make_file("c/lambda.dat", 123456, utc(2000, 3, 1, 0, 0, 2));
    dir.make_file("c/mu.txt", 0, utc(1980, 1, 1, 0, 0, 0));
    dir.make_file("c/system.bin", 42, utc(2024, 12, 25, 12, 0, 0));
    dir.set_dosattrib("c/system.bin", "0x24");
    dir.make_file("c/zeta.txt", 1, utc(2000, 2, 29, 0, 0, 0));
    dir.make_file("d/data.txt", 55, utc(2024, 12, 25, 12, 0, 0));
}

void tova_test::start(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string& cwd) {
    session_options options;
    options.cwd = cwd.empty() ? drive_c() : cwd;
    options.args = args;
    // The dialogue checks read the lines scrolled off the screen.
    options.alternate_screen = false;
    options.env.push_back({"TOVA_DRIVES", drives_variable()});
    // These go behind TOVA_DRIVES, and env applies its assignments in order, so a test can pass a
    // TOVA_DRIVES of its own to replace the mapping.
    for (const auto& e : env) options.env.push_back(e);
    tova = std::make_unique<tmux_session>(options, dir.path("session"));
    ASSERT_TRUE(tova->started());
}

screen_grid tova_test::wait_first_screen() {
    tova->wait_until(
        [](const screen_grid& s) {
            return s.text(22, 1, 77) == COMMAND_BAR && s.text(1).find("fre") != std::string::npos;
        },
        "the first screen");
    // The terminal may show a screen while the rest of it is still on its
    // way: the screen as it stands once tova waits for a key.
    tova->wait_line_mode(false);
    return tova->settle();
}

void tova_test::key(const std::string& keys) {
    // In line mode the terminal would also hold the bytes back until an Enter, and a single key
    // would never reach the program.
    tova->wait_line_mode(false);
    tova->type(keys);
}

void tova_test::named_key(const std::string& name) {
    tova->wait_line_mode(false);
    tova->press(name);
}

screen_grid tova_test::wait_cursor_on(int i, const std::string& name, int fg) {
    return tova->wait_until(
        [&](const screen_grid& s) {
            return s.text(cell_line(i), cell_column(i), 12) == name &&
                   has_look(s, cell_line(i), cell_column(i), 12, fg, true) &&
                   tova->cursor() == std::make_pair(cell_line(i), cell_column(i));
        },
        "the cursor on entry " + std::to_string(i) + " \"" + name + "\"");
}

// Depends on the alternate screen being off, as start() sets it, because only then do scrolled-off
// lines stay in the history. The count covers everything since the session began, not just new
// text.
screen_grid tova_test::wait_in_history(const std::string& text, int count) {
    long long deadline = now_ms() + WAIT_MS;
    for (;;) {
        screen_grid s = tova->capture_with_history();
        if (count_in(s, text) >= count) return s;
        if (now_ms() >= deadline) {
            ADD_FAILURE() << "timed out waiting for \"" << text << "\" " << count << " times; the history:\n"
                          << s.dump();
            return s;
        }
        sleep_ms(15);
    }
}

void tova_test::confirm(int count, const std::string& answer) {
    // Earlier questions stay in the history, so the second one needs a count of 2; with 1 the wait
    // would end at once on the first, and the answer could be typed too early.
    wait_in_history(CONFIRM_TEXT, count);
    key(answer);
}

void tova_test::answer_line(const std::string& prompt, const std::string& line) {
    tova->wait_for_text(prompt);
    // The prompt may show before the program has begun to read keys, so seeing it is not enough to
    // start typing.
    tova->wait_line_mode(false);
    tova->type(line);
    tova->press("Enter");
}

screen_grid tova_test::close_batch() {
    tova->wait_until([](const screen_grid& s) { return s.contains(CLOSING_TEXT); }, "the closing text");
    tova->wait_line_mode(false);
    tova->press("Enter");
    // Both conditions are needed: the bar shows that the listing is back, and the missing closing
    // text that the batch's lines are gone from the screen.
    return tova->wait_until(
        [](const screen_grid& s) { return s.text(22, 1, 77) == COMMAND_BAR && !s.contains(CLOSING_TEXT); },
        "the listing after the batch");
}

}  // namespace e2e
