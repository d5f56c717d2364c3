// Control bytes read from a disk (in names, the volume label, the directory
// text) never reach the console: each shows as '?', and the rest of the
// screen's bytes are the program's own.
#include <cstring>
#include <string>

#include "commands/batch.h"
#include "screen/cell.h"
#include "screen/grid.h"
#include "screen/header.h"
#include "screen/settings.h"
#include "screen_fixture.h"

using screen_test::ESC;

namespace {

// FAT names a crafted disk may hold, and what the screen shows of each.
struct crafted {
    const char* name12;
    const char* shown;
};
const crafted CRAFTED[] = {
    {"\x1b[2J    .TXT", "?[2J    .TXT"},  // clears the screen
    {"\x1b[5A    .TXT", "?[5A    .TXT"},  // moves the cursor
    {"BELL\x07   .TXT", "BELL?   .TXT"},  // rings
    {"CR\r\nLF  .TXT", "CR??LF  .TXT"},   // breaks the line
    {"\x1b[65;66p.TXT", "?[65;66p.TXT"},  // reassigns a key under ANSI.SYS
    {"DEL\x7f    .TXT", "DEL?    .TXT"},
};

class shown_text : public screen_test::screen_fixture {};

TEST_F(shown_text, grid_and_cell_show_a_substitute_for_each_control_byte) {
    for (int i = 0; i < 6; ++i) put_entry(i, CRAFTED[i].name12, 0x00);
    draw_grid(table, 5);
    const std::string grid = take_output();
    for (int i = 0; i < 6; ++i) {
        draw_cell(table, static_cast<int16_t>(i), CELL_CURSOR);
        const std::string cell = take_output();
        EXPECT_NE(grid.find(CRAFTED[i].shown), std::string::npos) << scripted::visible(grid);
        EXPECT_NE(cell.find(CRAFTED[i].shown), std::string::npos) << scripted::visible(cell);
        EXPECT_EQ(cell.find('\a'), std::string::npos);
        EXPECT_EQ(cell.find('\r'), std::string::npos);
        EXPECT_EQ(cell.find('\x7f'), std::string::npos);
    }
    // The grid's only line ends are its own, after the fifth cell.
    EXPECT_EQ(grid.find('\a'), std::string::npos);
    EXPECT_EQ(grid.find('\x7f'), std::string::npos);
    EXPECT_EQ(grid.find("\r\n"), grid.rfind("\r\n")) << scripted::visible(grid);
    EXPECT_EQ(grid.find(ESC + "[2J"), grid.rfind(ESC + "[2J")) << "only the program's own clear";
}

TEST_F(shown_text, label_and_directory_show_a_substitute_for_each_control_byte) {
    std::strcpy(volume_label, "A\x1b[2JB\a");
    scripted::state().current_dir[2] = "X\x1b[5A\r\nY";
    draw_header("*.*");
    const std::string out = take_output();
    EXPECT_NE(out.find("Volume=A?[2JB?"), std::string::npos) << scripted::visible(out);
    EXPECT_NE(out.find("C:\\X?[5A??Y>*.*"), std::string::npos) << scripted::visible(out);
    EXPECT_EQ(out.find(ESC + "[2J"), std::string::npos) << scripted::visible(out);
    EXPECT_EQ(out.find('\a'), std::string::npos);
    EXPECT_EQ(out.find("\r\n"), out.size() - 2) << "one line end, the title line's own";
    volume_label[0] = 0;
}

// An entry whose name holds a control byte is left out of every batch, as
// one with a blank inside is: listed with substitutes, never composed, run
// or changed, and told as a failure.
TEST_F(shown_text, a_name_with_a_control_byte_is_left_out_of_every_batch) {
    for (const char* keys : {"d\r", "c\rB:\r", "t\r", "u\rB:\r", "a11", "g\r"}) {
        for (const crafted& c : CRAFTED) {
            SCOPED_TRACE(std::string(keys) + " " + scripted::visible(c.name12));
            scripted::reset();
            put_entry(0, c.name12, 0x00, 0x21, 0, 0, MARK_SELECTED);
            scripted::state().directories["B:\\"];
            scripted::state().input = std::string(keys + 1) + "yx";
            scripted::state().input_pos = 0;
            run_on_selection(table, 0, keys[0], "*.*");
            const std::string out = take_output();
            EXPECT_NE(out.find(std::string("Selected file=  ") + ESC + "[0;37m" + c.shown + "|   "), std::string::npos)
                << scripted::visible(out);
            EXPECT_NE(out.find("command incomplete......"), std::string::npos) << scripted::visible(out);
            EXPECT_EQ(out.find("Execute Above Command"), std::string::npos) << scripted::visible(out);
            EXPECT_EQ(out.find(c.name12), std::string::npos) << scripted::visible(out);
            EXPECT_EQ(out.find('\a'), std::string::npos) << scripted::visible(out);
            EXPECT_TRUE(scripted::state().commands.empty());
            EXPECT_TRUE(scripted::state().set_attribute_calls.empty());
        }
    }
}

}  // namespace
