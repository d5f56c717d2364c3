// Cursor moves over the grid and the selection with Enter.
#include <string>
#include <vector>

#include "browser_fixture.h"

using namespace browser_test;

namespace {

// Plays cursor and Enter keys over listings laid out five to a row and checks the exact bytes
// written, then the marks left in the records. The first two tests spell out their sequences by
// hand, which pins down the shared helpers that the later tests use to compose expected streams.
// An accepted move is a redraw of the old cell, a cursor sequence and a draw of the new cell,
// while a refused one writes nothing, so a missing or extra move shows up as a difference in the
// stream. Enter toggles the mark and then steps right if there is a next entry.
class browse_moves : public browser_fixture {};

// The bytes after the title line, written out in full for ten files with
// the information line off: the wrap from the fifth cell of row 0 to the
// first cell of row 1 and back.
TEST_F(browse_moves, wrap_between_entries_4_and_5_byte_for_byte) {
    add_files(10);
    // Set after SetUp and before press. With the line off, each cell draw still begins with a save
    // and restore pair that has nothing between them.
    show_info = 0;
    // Four moves reach entry 4, the fifth wraps to entry 5, and 4 goes back.
    const std::string out = press(
        "6666"
        "6"
        "4"
        "q");
    // Literal text instead of the fixture's constants: a mistake in a helper would otherwise stand
    // on both sides of the comparison and cancel out.
    const std::string e = "\x1b";
    // Attribute 7 is the cursor's reverse look, 0 the plain one; 32 is the colour of an entry
    // whose attribute byte is 0.
    std::string expected = e + "[s" + e + "[u" + e + "[s" + e + "[7;32mF0      .TXT" + e + "[u";
    for (int i = 0; i < 4; ++i) {
        const std::string from = "F" + std::to_string(i) + "      .TXT";
        const std::string to = "F" + std::to_string(i + 1) + "      .TXT";
        expected += e + "[s" + e + "[u" + e + "[s" + e + "[0;32m" + from + e + "[u";
        expected += e + "[15C";
        expected += e + "[s" + e + "[u" + e + "[s" + e + "[7;32m" + to + e + "[u";
    }
    // 4 -> 5: sixty columns back, one line down.
    expected += e + "[s" + e + "[u" + e + "[s" + e + "[0;32mF4      .TXT" + e + "[u";
    // Cells are 15 columns apart, so going back from the fifth cell to the first takes 4 * 15 = 60
    // columns.
    expected += e + "[15D" + e + "[15D" + e + "[15D" + e + "[15D" + e + "[1B";
    expected += e + "[s" + e + "[u" + e + "[s" + e + "[7;32mF5      .TXT" + e + "[u";
    // 5 -> 4: sixty columns on, one line up.
    expected += e + "[s" + e + "[u" + e + "[s" + e + "[0;32mF5      .TXT" + e + "[u";
    expected += e + "[15C" + e + "[15C" + e + "[15C" + e + "[15C" + e + "[1A";
    expected += e + "[s" + e + "[u" + e + "[s" + e + "[7;32mF4      .TXT" + e + "[u";
    // The quit sequence: plain white, then init_seq, here ESC[0m, then the reset and clear.
    expected += e + "[0;37m" + e + "[0m" + e + "[m" + e + "[2J";
    EXPECT_SAME_BYTES(expected, out);
    EXPECT_TRUE(exited);
    EXPECT_EQ(status, 1);
}

// The first cursor cell with the information line, written out in full.
TEST_F(browse_moves, first_cursor_cell_with_information_line) {
    // Attribute 0x10 marks a directory, which gives the letters d__w and colour digit 3, hence
    // 7;33 in the cell.
    add("SUB         ", 0x10);
    const std::string e = "\x1b";
    // The date comes from the packed value 0x21 set by add: day 1 in the low five bits, month 1
    // above them, year 0 counted from 1980. Each field is placed from the home position, so none
    // depends on where the one before it ended.
    const std::string expected = e + "[s" + e + "[0;37m" + e + "[H" + e + "[75Cd__w" + e + "[H" + e +
                                 "[42C1980-01-01(TUE)" + e + "[H" + e + "[57C00:00:00" + e + "[H" + e + "[66C       0" +
                                 e + "[u" + e + "[s" + e + "[7;33mSUB         " + e + "[u";
    EXPECT_SAME_BYTES(expected + quit_bytes(), press("q"));
}

// Nothing is added, so last_index stays -1. Even the opening cursor cell is absent, and moves and
// Enter write no bell; q must still end the loop.
TEST_F(browse_moves, empty_listing_draws_no_cell_and_refuses_everything_silently) {
    const std::string out = press(
        "2468\r"
        "q");
    EXPECT_SAME_BYTES(quit_bytes(), out);
    EXPECT_TRUE(exited);
    EXPECT_EQ(status, 1);
}

TEST_F(browse_moves, one_file_refuses_every_move_and_toggles_in_place) {
    add("ONLY    .TXT", 0);
    // The moves are tried both with the file selected and with the cursor on it unselected, as a
    // refusal must not depend on the mark.
    const std::string out = press(
        "2468"
        "\r"
        "2468"
        "\r"
        "q");
    // Selected, cursor stays; then deselected and drawn plain.
    EXPECT_SAME_BYTES(cursor_on(0) + selected(0) + plain(0) + quit_bytes(), out);
    // The second Enter has cleared the mark that the first one set.
    EXPECT_EQ(records[0].mark, 0);
}

// The mark must still be in the record after the quit. The output comparison alone would not show
// that.
TEST_F(browse_moves, enter_on_the_only_file_leaves_it_selected) {
    add("ONLY    .TXT", 0);
    press(
        "\r"
        "q");
    EXPECT_EQ(records[0].mark, MARK_SELECTED);
}

// One accepted move: the cell left drawn plain, the sequence, the new cell
// drawn as the cursor.
struct move {
    int from;
    int to;
    // Bytes sent between the two cell draws. A wrap to another row needs several sequences in a
    // row.
    std::string sequence;
};

struct move_case {
    const char* what;
    int entries;
    std::string keys;
    // Accepted moves in order. A key that is refused appears in keys but has no element here, so
    // "6662" over 8 entries lists three moves.
    std::vector<move> moves;
};

class browse_move_table : public browser_fixture, public ::testing::WithParamInterface<move_case> {};

// From the fifth cell of a row to the first cell of the next; the reverse path is below.
const std::string WRAP_RIGHT = LEFT + LEFT + LEFT + LEFT + DOWN;
const std::string WRAP_LEFT = RIGHT + RIGHT + RIGHT + RIGHT + UP;

// Down adds 5 and is refused past the last entry, even if a shorter row exists below: with 8
// entries, 3 + 5 = 8 is beyond 7, while 2 + 5 = 7 is accepted. In the case of 99 entries, nineteen
// downs reach 95, the twentieth is refused, three rights reach 98, the fourth is refused, and up
// ends on 93.
const move_case MOVE_CASES[] = {
    {"right_along_row_0_then_wrap_to_entry_5",
     10,
     "66666",
     {{0, 1, RIGHT}, {1, 2, RIGHT}, {2, 3, RIGHT}, {3, 4, RIGHT}, {4, 5, WRAP_RIGHT}}},
    {"left_from_entry_5_wraps_to_entry_4",
     10,
     "666664",
     {{0, 1, RIGHT}, {1, 2, RIGHT}, {2, 3, RIGHT}, {3, 4, RIGHT}, {4, 5, WRAP_RIGHT}, {5, 4, WRAP_LEFT}}},
    {"left_from_entry_10_wraps_to_entry_9", 12, "224", {{0, 5, DOWN}, {5, 10, DOWN}, {10, 9, WRAP_LEFT}}},
    {"down_from_entry_3_of_8_is_refused", 8, "6662", {{0, 1, RIGHT}, {1, 2, RIGHT}, {2, 3, RIGHT}}},
    {"down_from_entry_2_of_8_reaches_entry_7", 8, "662", {{0, 1, RIGHT}, {1, 2, RIGHT}, {2, 7, DOWN}}},
    {"refused_down_keeps_the_cursor_on_entry_3",
     8,
     "66624",
     {{0, 1, RIGHT}, {1, 2, RIGHT}, {2, 3, RIGHT}, {3, 2, LEFT}}},
    {"up_from_entry_7_back_to_entry_2", 8, "6628", {{0, 1, RIGHT}, {1, 2, RIGHT}, {2, 7, DOWN}, {7, 2, UP}}},
    {"left_and_up_on_entry_0_are_refused", 10, "4848", {}},
    {"up_in_row_0_is_refused", 10, "68", {{0, 1, RIGHT}}},
    {"right_at_the_last_entry_is_refused", 3, "666", {{0, 1, RIGHT}, {1, 2, RIGHT}}},
    {"down_in_the_last_row_is_refused", 10, "22", {{0, 5, DOWN}}},
    {"last_of_99_entries",
     99,
     "2222222222222222222"
     "2"
     "666"
     "6"
     "8",
     {{0, 5, DOWN},   {5, 10, DOWN},   {10, 15, DOWN},  {15, 20, DOWN},  {20, 25, DOWN}, {25, 30, DOWN},
      {30, 35, DOWN}, {35, 40, DOWN},  {40, 45, DOWN},  {45, 50, DOWN},  {50, 55, DOWN}, {55, 60, DOWN},
      {60, 65, DOWN}, {65, 70, DOWN},  {70, 75, DOWN},  {75, 80, DOWN},  {80, 85, DOWN}, {85, 90, DOWN},
      {90, 95, DOWN}, {95, 96, RIGHT}, {96, 97, RIGHT}, {97, 98, RIGHT}, {98, 93, UP}}},
};

TEST_P(browse_move_table, writes_exactly_the_accepted_moves) {
    const move_case& c = GetParam();
    add_files(c.entries);
    const std::string out = press(c.keys + "q");
    std::string expected = cursor_on(0);
    for (const move& m : c.moves) expected += plain(m.from) + m.sequence + cursor_on(m.to);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    // End of input also quits with the same bytes, so the output could not tell whether q was
    // swallowed. The position can.
    EXPECT_EQ(scripted::state().input_pos, c.keys.size() + 1) << "q was not the key that quit";
}

INSTANTIATE_TEST_SUITE_P(browse_moves, browse_move_table, ::testing::ValuesIn(MOVE_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

// The first two presses select and step right. The third selects the last entry, where there is no
// next cell, so the stream ends with the selected draw and no move follows.
TEST_F(browse_moves, enter_three_times_selects_a_run_of_three_files) {
    add_files(3);
    const std::string out = press(
        "\r\r\r"
        "q");
    // Leaving a selected cell redraws only the information line.
    const std::string expected = cursor_on(0) + selected(0) + plain(0, true) + RIGHT + cursor_on(1) + selected(1) +
                                 plain(1, true) + RIGHT + cursor_on(2) + selected(2);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(records[i].mark, MARK_SELECTED) << i;
}

TEST_F(browse_moves, enter_on_the_fifth_cell_wraps_to_the_next_row) {
    add_files(7);
    const std::string out = press(
        "6666\r"
        "q");
    std::string expected = cursor_on(0);
    for (int i = 0; i < 4; ++i) expected += plain(i) + RIGHT + cursor_on(i + 1);
    expected += selected(4) + plain(4, true) + WRAP_RIGHT + cursor_on(5);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    EXPECT_EQ(records[4].mark, MARK_SELECTED);
    // The step after the selection merely puts the cursor on entry 5; it must not mark it.
    EXPECT_EQ(records[5].mark, 0);
}

TEST_F(browse_moves, a_selected_cell_keeps_its_look_when_the_cursor_lands_and_leaves) {
    add_files(3);
    // Selects entry 1 and lands on 2, then crosses entry 1 leftwards to 0 and rightwards back to
    // 2.
    const std::string out = press(
        "6\r"
        "44"
        "66"
        "q");
    std::string expected = cursor_on(0) + plain(0) + RIGHT + cursor_on(1);
    expected += selected(1) + plain(1, true) + RIGHT + cursor_on(2);
    // Onto the selected cell and off it, both ways: only its information line.
    expected += plain(2) + LEFT + cursor_on(1, true);
    // A marked cell in any look but the selected one yields just the information line from
    // cell_bytes, so the name is not written again.
    expected += plain(1, true) + LEFT + cursor_on(0);
    expected += plain(0) + RIGHT + cursor_on(1, true);
    expected += plain(1, true) + RIGHT + cursor_on(2);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    // Entry 1 was rightly drawn as the cursor before it was selected, so the search has to begin
    // behind that draw.
    const size_t after_select = (cursor_on(0) + plain(0) + RIGHT + cursor_on(1) + selected(1)).size();
    EXPECT_EQ(out.find(sgr(2, 7) + "F1      .TXT", after_select), std::string::npos)
        << "the selected cell was drawn as the cursor";
}

TEST_F(browse_moves, enter_on_a_selected_file_deselects_it_and_moves_on) {
    add_files(3);
    const std::string out = press(
        "\r"
        "4"
        "\r"
        "q");
    std::string expected = cursor_on(0) + selected(0) + plain(0, true) + RIGHT + cursor_on(1);
    expected += plain(1) + LEFT + cursor_on(0, true);
    // Two plain draws in a row: the first shows the cell without its mark, the second is the usual
    // redraw on leaving it.
    expected += plain(0) + plain(0) + RIGHT + cursor_on(1);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    EXPECT_EQ(records[0].mark, 0);
}

TEST_F(browse_moves, monochrome_cursor_and_plain_cells) {
    // Must come before the expected strings are built too, since sgr reads the same setting.
    color_mode = 0;
    add("DIR         ", 0x10);
    add("F       .TXT", 0);
    const std::string out = press(
        "6"
        "\r"
        "q");
    const std::string e = "\x1b";
    // Directory: underline in both looks; a file: reverse or plain; selected: reverse.
    EXPECT_NE(out.find(e + "[s" + e + "[7;4mDIR         " + e + "[u"), std::string::npos) << scripted::visible(out);
    EXPECT_NE(out.find(e + "[s" + e + "[0;4mDIR         " + e + "[u"), std::string::npos) << scripted::visible(out);
    // Without colour, a file under the cursor and a selected file both use 7;7, so the last two
    // cell draws are identical bytes.
    EXPECT_SAME_BYTES(cursor_on(0) + plain(0) + RIGHT + cursor_on(1) + selected(1) + quit_bytes(), out);
}

}  // namespace
