// One cell redrawn in its three looks, with the information line on line 1.
#include <string>
#include <vector>

#include "screen/cell.h"
#include "screen/settings.h"
#include "screen_fixture.h"

using screen_test::ESC;

namespace {

// Checks the exact bytes draw_cell writes when it redraws one entry. A test fills a record through
// the fixture, draws it, and compares the stream that take_output hands over and empties. The
// expected stream has two parts, both between a cursor save and a restore: first the information
// line, then the look and the name. The first pair is written even with the line switched off,
// while the second is missing when a marked entry is drawn plain or under the cursor.
const std::string SAVE = ESC + "[s";
const std::string RESTORE = ESC + "[u";

// The information line as it is written: letters, date, time, size, each
// after its absolute move on line 1, in white normal video.
std::string info_line(int16_t mode, const std::string& letters, const std::string& date, const std::string& time,
                      const std::string& size) {
    // ESC[H goes to column 1 and ESC[nC moves n columns right, so a text starts at column n + 1:
    // letters at 76, date at 43, time at 58, size at 67. The 15 characters of the date end at
    // column 57, right before the time.
    return (mode ? ESC + "[0;37m" : ESC + "[0;0m") + ESC + "[H" + ESC + "[75C" + letters + ESC + "[H" + ESC + "[42C" +
           date + ESC + "[H" + ESC + "[57C" + time + ESC + "[H" + ESC + "[66C" + size;
}

class screen_draw_cell : public screen_test::screen_fixture {};

TEST_F(screen_draw_cell, cursor_on_read_only_file_with_information_line) {
    // 0x126F packs year 9 from 1980, month 3, day 15; 0x70B0 packs 14 hours, 5 minutes and 16
    // two-second steps, hence 14:05:32.
    put_entry(0, "READ    .ME ", 0x01, 0x126F, 0x70B0, 1234);
    draw_cell(table, 0, CELL_CURSOR);
    EXPECT_BYTES(SAVE + ESC + "[0;37m" + ESC + "[H" + ESC + "[75C" + "___o" + ESC + "[H" + ESC + "[42C" +
                     "1989-03-15(WED)" + ESC + "[H" + ESC + "[57C" + "14:05:32" + ESC + "[H" + ESC + "[66C" +
                     "    1234" + RESTORE + SAVE + ESC + "[7;35m" + "READ    .ME " + RESTORE,
                 take_output());
}

struct cell_case {
    const char* what;
    uint8_t attr;
    const char* letters;
    uint8_t mark;
    int16_t cell_mode;
    std::string look_colour;  // empty: the cell is left as it is
    std::string look_monochrome;
};

// Every look in both modes, with the information line on and off.
TEST_F(screen_draw_cell, looks_by_mode_attribute_and_mark) {
    // The cursor look is 7 with the entry's own colour, the plain look 0 with that colour, and the
    // selected look 7;37 whatever the attribute. In monochrome the second figure repeats the
    // first, except for directories, which get 4 unless selected.
    const std::vector<cell_case> cases = {
        {"cursor on read-only file", 0x01, "___o", 0, CELL_CURSOR, ESC + "[7;35m", ESC + "[7;7m"},
        {"cursor on plain file", 0x00, "___w", 0, CELL_CURSOR, ESC + "[7;32m", ESC + "[7;7m"},
        {"cursor on system file", 0x06, "_shw", 0, CELL_CURSOR, ESC + "[7;31m", ESC + "[7;7m"},
        {"cursor on directory", 0x10, "d__w", 0, CELL_CURSOR, ESC + "[7;33m", ESC + "[7;4m"},
        {"cursor on hidden directory", 0x12, "d_hw", 0, CELL_CURSOR, ESC + "[7;33m", ESC + "[7;4m"},
        {"plain file", 0x00, "___w", 0, CELL_PLAIN, ESC + "[0;32m", ESC + "[0;0m"},
        {"plain hidden file", 0x02, "__hw", 0, CELL_PLAIN, ESC + "[0;36m", ESC + "[0;0m"},
        {"plain directory", 0x10, "d__w", 0, CELL_PLAIN, ESC + "[0;33m", ESC + "[0;4m"},
        {"selected file", 0x00, "___w", 'S', CELL_SELECTED, ESC + "[7;37m", ESC + "[7;7m"},
        {"selected system file", 0x07, "_sho", 'S', CELL_SELECTED, ESC + "[7;37m", ESC + "[7;7m"},
        {"selected directory", 0x10, "d__w", 'S', CELL_SELECTED, ESC + "[7;37m", ESC + "[7;7m"},
        // The selected look does not depend on the mark.
        {"selected look on an unmarked file", 0x01, "___o", 0, CELL_SELECTED, ESC + "[7;37m", ESC + "[7;7m"},
        // A marked cell keeps its look while the cursor passes.
        {"cursor on marked file", 0x00, "___w", 'S', CELL_CURSOR, "", ""},
        {"plain on marked file", 0x01, "___o", 'S', CELL_PLAIN, "", ""},
        {"cursor on marked directory", 0x10, "d__w", 'S', CELL_CURSOR, "", ""},
    };
    for (int16_t mode : {1, 0}) {
        for (int16_t info : {1, 0}) {
            for (const cell_case& c : cases) {
                scripted::reset();
                color_mode = mode;
                show_info = info;
                // The mark is rewritten along with the rest, so an 'S' from one case does not
                // reach the next.
                put_entry(2, "ENTRY   .XYZ", c.attr, 0x126F, 0x70B0, 1234, c.mark);
                draw_cell(table, 2, c.cell_mode);

                std::string expected = SAVE;
                if (info) expected += info_line(mode, c.letters, "1989-03-15(WED)", "14:05:32", "    1234");
                expected += RESTORE;
                const std::string& look = mode ? c.look_colour : c.look_monochrome;
                // With no look, the name and its save and restore are left out as well, not just
                // the colour sequence.
                if (!look.empty()) expected += SAVE + look + "ENTRY   .XYZ" + RESTORE;
                EXPECT_BYTES(expected, take_output())
                    << c.what << (mode ? ", colour" : ", monochrome") << (info ? ", info on" : ", info off");
            }
        }
    }
}

TEST_F(screen_draw_cell, marked_cell_without_information_line_writes_only_save_and_restore) {
    show_info = 0;
    put_entry(0, "KEPT    .TXT", 0x00, 0x126F, 0x70B0, 1234, 'S');
    draw_cell(table, 0, CELL_CURSOR);
    EXPECT_BYTES(SAVE + RESTORE, take_output());
    draw_cell(table, 0, CELL_PLAIN);
    EXPECT_BYTES(SAVE + RESTORE, take_output());
}

// The index picks the record; neighbours are not touched.
TEST_F(screen_draw_cell, draws_the_entry_at_the_index) {
    put_entry(0, "FIRST   .TXT", 0x00, 0x0021, 0, 1);
    put_entry(1, "SECOND  .TXT", 0x00, 0x0021, 0, 2);
    // This record differs from its neighbours in name, attribute, date, time and size, so a wrong
    // index shows in both parts of the stream. Its date and time words carry the highest values:
    // 0xFFFF reads as 31:63:62.
    put_entry(2, "SUB         ", 0x10, 0xFF9F, 0xFFFF, 0);
    put_entry(3, "LAST    .TXT", 0x00, 0x0021, 0, 4);
    draw_cell(table, 2, CELL_PLAIN);
    EXPECT_BYTES(SAVE + info_line(1, "d__w", "2107-12-31(SAT)", "31:63:62", "       0") + RESTORE + SAVE + ESC +
                     "[0;33mSUB         " + RESTORE,
                 take_output());
}

// Sizes on the information line keep their eight columns, scaled when wide.
TEST_F(screen_draw_cell, wide_sizes_keep_eight_columns) {
    show_info = 1;
    // A figure wider than eight characters is divided by 1024, cutting the remainder, until it
    // fits with its unit: 123456789 gives 120563K, padded with one blank. Three TiB is still too
    // wide as 3221225472K, so it becomes 3145728M. If 5 GiB were cut to 32 bits, it would show as
    // 1048576K.
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {12345678, "12345678"},
        {123456789, " 120563K"},
        {5368709120ULL, "5242880K"},  // 5 GiB, past 32 bits
        {1099511627776ULL * 3, "3145728M"},
    };
    for (const auto& [size, text] : cases) {
        put_entry(0, "BIG     .DAT", 0x00, 0x0021, 0, size);
        draw_cell(table, 0, CELL_CURSOR);
        EXPECT_BYTES(SAVE + info_line(1, "___w", "1980-01-01(TUE)", "00:00:00", text) + RESTORE + SAVE + ESC +
                         "[7;32mBIG     .DAT" + RESTORE,
                     take_output())
            << size;
    }
}

}  // namespace
