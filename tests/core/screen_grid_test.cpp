// The grid of entries after a full clear, and the command bar.
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/grid.h"
#include "screen/settings.h"
#include "screen_fixture.h"

using screen_test::ESC;

namespace {

// Checks the bytes draw_grid writes for a whole listing and draw_command_bar writes for the menu
// line. The grid tests fill the fixture's table, pass the index of the last entry rather than a
// count, and compare the full stream: the clear, then the entries five to a row. A line end stands
// between rows but not after the last one. The bar needs no table and is checked in both display
// modes.
const std::string CLEARED = ESC + "[0m" + ESC + "[m" + ESC + "[2J" + ESC + "[1B";
const std::string CRLF = "\r\n";

// Name and blanks make 15 columns, so five cells take 75 and a row stays within 80 columns. The
// blanks follow the colour sequence and therefore share its look.
std::string cell(const std::string& look, const std::string& name) { return look + name + "   "; }

class screen_draw_grid : public screen_test::screen_fixture {};

// The last index is -1 for an empty listing, as 0 already means one entry.
TEST_F(screen_draw_grid, empty_listing_is_the_clear_alone) {
    draw_grid(table, -1);
    EXPECT_BYTES(CLEARED, take_output());
}

// The clear sends init_seq first and unchanged; the ESC[0m at the head of CLEARED is what stands
// there in the other tests.
TEST_F(screen_draw_grid, clear_starts_with_init_seq_as_given) {
    std::strcpy(init_seq, "\x1b[>1h");
    put_entry(0, "ONE     .TXT", 0x00);
    draw_grid(table, 0);
    EXPECT_BYTES(ESC + "[>1h" + ESC + "[m" + ESC + "[2J" + ESC + "[1B" + cell(ESC + "[0;32m", "ONE     .TXT"),
                 take_output());
}

TEST_F(screen_draw_grid, one_entry_has_no_line_end) {
    put_entry(0, "ONE     .TXT", 0x00);
    draw_grid(table, 0);
    EXPECT_BYTES(CLEARED + ESC + "[0;32mONE     .TXT   ", take_output());
}

// Five different attributes give five different colours, so a colour taken from the wrong entry
// shows.
TEST_F(screen_draw_grid, five_entries_fill_one_row_without_line_end) {
    put_entry(0, "A       .TXT", 0x00);
    put_entry(1, "B       .TXT", 0x01);
    put_entry(2, "C       .TXT", 0x02);
    put_entry(3, "D       .TXT", 0x04);
    put_entry(4, "E       .TXT", 0x20);
    // A record behind the last entry holds stale contents and is not read.
    put_entry(5, "STALE   .OLD", 0x00);
    draw_grid(table, 4);
    EXPECT_BYTES(CLEARED + ESC + "[0;32mA       .TXT   " + ESC + "[0;35mB       .TXT   " + ESC +
                     "[0;36mC       .TXT   " + ESC + "[0;31mD       .TXT   " + ESC + "[0;37mE       .TXT   ",
                 take_output());
}

TEST_F(screen_draw_grid, six_entries_break_after_the_fifth) {
    const char* names[] = {"A       .TXT", "B       .TXT", "C       .TXT",
                           "D       .TXT", "E       .TXT", "F       .TXT"};
    for (int i = 0; i < 6; ++i) put_entry(i, names[i], 0x00);
    draw_grid(table, 5);
    const std::string green = ESC + "[0;32m";
    EXPECT_BYTES(CLEARED + cell(green, "A       .TXT") + cell(green, "B       .TXT") + cell(green, "C       .TXT") +
                     cell(green, "D       .TXT") + cell(green, "E       .TXT") + CRLF + cell(green, "F       .TXT"),
                 take_output());
}

TEST_F(screen_draw_grid, ninety_nine_entries_make_twenty_rows) {
    struct look {
        uint8_t attr;
        std::string seq;
    };
    const look looks[] = {{0x00, ESC + "[0;32m"}, {0x10, ESC + "[0;33m"}, {0x01, ESC + "[0;35m"},
                          {0x02, ESC + "[0;36m"}, {0x04, ESC + "[0;31m"}, {0x17, ESC + "[0;33m"},
                          {0x03, ESC + "[0;36m"}};
    // Entry i belongs to row i / 5, so twenty rows have room for 100 entries; the last one here,
    // 98, falls in row 19.
    std::string rows[20];
    for (int i = 0; i < MAX_ENTRIES; ++i) {
        // Two digits, five blanks and the extension with the leading F fill exactly twelve
        // characters, the length put_entry insists on.
        char name[NAME_WIDTH + 1];
        std::snprintf(name, sizeof name, "F%02d     .TXT", i);
        // Seven looks against five columns have no common factor, so over 99 entries each look
        // turns up in each column. 0x17 is drawn as a directory and 0x03 as hidden, because those
        // bits win over the others set.
        const look& l = looks[i % 7];
        put_entry(i, name, l.attr);
        rows[i / 5] += cell(l.seq, name);
    }
    draw_grid(table, MAX_ENTRIES - 1);
    std::string expected = CLEARED;
    for (int r = 0; r < 20; ++r) {
        if (r > 0) expected += CRLF;
        expected += rows[r];
    }
    // Kept in a variable because take_output empties the stream and the shape checks below need
    // the same bytes.
    const std::string out = take_output();
    EXPECT_BYTES(expected, out);

    // The same stream seen by its shape: nineteen line ends, four cells on the last row.
    size_t line_ends = 0;
    for (size_t at = out.find(CRLF); at != std::string::npos; at = out.find(CRLF, at + 1)) ++line_ends;
    EXPECT_EQ(line_ends, 19u);
    const std::string last_row = out.substr(out.rfind(CRLF) + 2);
    EXPECT_EQ(last_row, rows[19]);
    EXPECT_NE(last_row.find("F98     .TXT   "), std::string::npos);
    // F94 is the fifth cell of row 18, so finding it here would mean that the last break came too
    // early.
    EXPECT_EQ(last_row.find("F94"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 15), "F98     .TXT   ");
}

// Two directories, then eight plain files: yellow and green, or underline
// and plain in monochrome, the three blanks included.
TEST_F(screen_draw_grid, ten_entries_directories_first_in_both_modes) {
    const char* names[] = {"SUB1        ", "SUB2        ", "F1      .TXT", "F2      .TXT", "F3      .TXT",
                           "F4      .TXT", "F5      .TXT", "F6      .TXT", "F7      .TXT", "F8      .TXT"};
    for (int i = 0; i < 10; ++i) put_entry(i, names[i], i < 2 ? 0x10 : 0x00);

    draw_grid(table, 9);
    EXPECT_BYTES(CLEARED + ESC + "[0;33mSUB1           " + ESC + "[0;33mSUB2           " + ESC +
                     "[0;32mF1      .TXT   " + ESC + "[0;32mF2      .TXT   " + ESC + "[0;32mF3      .TXT   " + CRLF +
                     ESC + "[0;32mF4      .TXT   " + ESC + "[0;32mF5      .TXT   " + ESC + "[0;32mF6      .TXT   " +
                     ESC + "[0;32mF7      .TXT   " + ESC + "[0;32mF8      .TXT   ",
                 take_output());

    // The records belong to the fixture and stay filled across the reset, so the same table is
    // drawn again. The mode is set after the reset so that it holds for this draw.
    scripted::reset();
    color_mode = 0;
    draw_grid(table, 9);
    EXPECT_BYTES(CLEARED + ESC + "[0;4mSUB1           " + ESC + "[0;4mSUB2           " + ESC + "[0;0mF1      .TXT   " +
                     ESC + "[0;0mF2      .TXT   " + ESC + "[0;0mF3      .TXT   " + CRLF + ESC + "[0;0mF4      .TXT   " +
                     ESC + "[0;0mF5      .TXT   " + ESC + "[0;0mF6      .TXT   " + ESC + "[0;0mF7      .TXT   " + ESC +
                     "[0;0mF8      .TXT   ",
                 take_output());
}

const std::string BAR = "Atrb Copy Del Go Prof Type Update Wild .=DOS 0=DRV 2468=move RET=sel     Quit";
const std::string STATUS_ERASED = ESC + "[H" + ESC + "[22B" + ESC + "[0m" + ESC + "[K";

class screen_command_bar : public screen_test::screen_fixture {};

// The status line is erased with attributes off, then the bar goes on line
// 22 from column 1 and nothing follows it.
TEST_F(screen_command_bar, erases_status_line_then_writes_the_bar) {
    // Guards the literal itself: 77 characters from column 1 end before column 80, so the bar does
    // not wrap.
    ASSERT_EQ(BAR.size(), 77u);
    draw_command_bar();
    EXPECT_BYTES(STATUS_ERASED + ESC + "[1A" + ESC + "[7;36m" + BAR, take_output());

    scripted::reset();
    color_mode = 0;
    draw_command_bar();
    EXPECT_BYTES(STATUS_ERASED + ESC + "[1A" + ESC + "[7;7m" + BAR, take_output());
}

}  // namespace
