// The first screen as a terminal shows it: title line, grid, cursor cell,
// information line, command bar, in colour and in monochrome.
#include <sys/stat.h>

#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

class e2e_screen : public tova_test {};

TEST_F(e2e_screen, first_screen_shows_title_grid_cursor_cell_information_and_command_bar) {
    make_standard_drives();
    free_space_watch free_space(drive_c());
    start();
    screen_grid s = wait_first_screen();
    free_space.stop();

    // Title: program name, drive and directory, pattern, free space.
    EXPECT_EQ(s.text(1, 1, 16), "TOVA @0.5C:\\>*.*") << s.dump();
    EXPECT_TRUE(has_look(s, 1, 1, 9, GREEN, true));
    // "\e[4;37m" adds underline and white; the reverse video of the title
    // before it stays in force on an ECMA-48 terminal.
    EXPECT_TRUE(has_look(s, 1, 10, 7, WHITE, true, true));
    EXPECT_TRUE(free_text_between(s.text(1, 17, 8), free_space.lowest(), free_space.highest()));
    EXPECT_EQ(s.text(1, 25, 3), "fre");
    EXPECT_TRUE(has_look(s, 1, 17, 11, WHITE, false));
    EXPECT_EQ(s.text(1, 28, 15), std::string(15, ' '));

    // The information line of entry 0, the directory, from column 43.
    const std::vector<listed>& entries = standard_listing();
    EXPECT_EQ(s.text(1, 43, 37), entries[0].info);
    EXPECT_TRUE(has_look(s, 1, 43, 23, WHITE, false));
    EXPECT_TRUE(has_look(s, 1, 67, 8, WHITE, false));
    EXPECT_TRUE(has_look(s, 1, 76, 4, WHITE, false));

    // The grid: cell k of a row from column 15k + 1, coloured by attributes;
    // the cursor cell (entry 0) in reverse video.
    for (size_t i = 0; i < entries.size(); ++i) {
        int index = static_cast<int>(i);
        EXPECT_TRUE(cell_shows(s, index, entries[i].name, entries[i].color, index == 0, entries[i].color));
    }
    EXPECT_EQ(s.text(4, 31, 50), std::string(50, ' '));
    for (int line = 5; line <= 21; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;

    // The command bar on line 22, cyan reverse; the status line empty.
    EXPECT_EQ(s.text(22, 1, 77), COMMAND_BAR);
    EXPECT_TRUE(has_look(s, 22, 1, 77, CYAN, true));
    EXPECT_EQ(s.text(22, 78, 3), "   ");
    EXPECT_EQ(s.text(23), std::string(80, ' '));

    // Between keys the terminal's cursor stands on the cursor cell.
    EXPECT_EQ(tova->cursor(), std::make_pair(2, 1));
}

TEST_F(e2e_screen, monochrome_shows_directories_underlined_and_the_cursor_in_reverse) {
    make_standard_drives();
    start({"M"});
    screen_grid s = wait_first_screen();
    const std::vector<listed>& entries = standard_listing();

    // The cursor on the directory: reverse and underlined, no colour.
    EXPECT_EQ(s.text(2, 1, 12), entries[0].name);
    EXPECT_TRUE(has_look(s, 2, 1, 12, DEFAULT_COLOR, true, true));
    EXPECT_TRUE(has_look(s, 2, 13, 3, DEFAULT_COLOR, false, true));
    // Files, whatever their attributes, plain.
    for (size_t i = 1; i < entries.size(); ++i) {
        int index = static_cast<int>(i);
        EXPECT_EQ(s.text(cell_line(index), cell_column(index), 12), entries[i].name);
        EXPECT_TRUE(has_look(s, cell_line(index), cell_column(index), 15, DEFAULT_COLOR, false)) << "entry " << i;
    }
    EXPECT_TRUE(has_look(s, 1, 1, 9, DEFAULT_COLOR, true));
    EXPECT_TRUE(has_look(s, 1, 10, 7, DEFAULT_COLOR, true, true));
    EXPECT_EQ(s.text(22, 1, 77), COMMAND_BAR);
    EXPECT_TRUE(has_look(s, 22, 1, 77, DEFAULT_COLOR, true));
    EXPECT_EQ(s.text(1, 43, 37), entries[0].info);
}

TEST_F(e2e_screen, drive_c_is_the_host_root_by_default_and_the_title_shows_the_dos_path) {
    dir.make_file("c/only.txt", 5, utc(2000, 3, 1, 0, 0, 0));
    session_options options;
    options.cwd = drive_c();
    tova = std::make_unique<tmux_session>(options, dir.path("session"));
    ASSERT_TRUE(tova->started());
    screen_grid s = wait_first_screen();

    // The fixture folder is named with eight letters and digits, so its
    // DOS name is its own name in upper case.
    std::string folder = dir.root().substr(5);
    for (char& c : folder) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    std::string title = "TOVA @0.5C:\\TMP\\" + folder + "\\C>*.*";
    EXPECT_EQ(s.text(1, 1, static_cast<int>(title.size())), title) << s.dump();
    EXPECT_EQ(s.text(1, static_cast<int>(title.size()) + 9, 3), "fre");
    // Not a drive root: "." and ".." come first.
    EXPECT_TRUE(cell_shows(s, 0, ".           ", YELLOW, true, YELLOW));
    EXPECT_TRUE(cell_shows(s, 1, "..          ", YELLOW, false, YELLOW));
    EXPECT_TRUE(cell_shows(s, 2, "ONLY    .TXT", GREEN, false, GREEN));
    key("66");
    s = wait_cursor_on(2, "ONLY    .TXT", GREEN);
    EXPECT_EQ(s.text(1, 43, 37), "2000-03-01(WED)00:00:00        5 ___w");
}

TEST_F(e2e_screen, an_empty_listing_still_gets_the_header_and_the_command_bar) {
    start();
    screen_grid s = wait_first_screen();
    EXPECT_EQ(s.text(1, 1, 16), "TOVA @0.5C:\\>*.*");
    for (int line = 2; line <= 21; ++line) EXPECT_EQ(s.text(line), std::string(80, ' ')) << "line " << line;
    EXPECT_EQ(s.text(1, 43, 38), std::string(38, ' '));
    EXPECT_EQ(tova->cursor(), std::make_pair(2, 1));
}

TEST_F(e2e_screen, an_unknown_display_mode_gives_the_usage_text_and_status_1) {
    make_standard_drives();
    start({"x"});
    ASSERT_EQ(tova->wait_exit(), std::optional<int>(1));
    screen_grid s = tova->settle();
    // Each line of the usage text from column 1: the line ends reach the
    // terminal as CR LF. Nothing else was drawn.
    int first = s.find_line("TOVA ver 0.5 Select file with cursol for MS-DOS (afterV2.11) by @zeko");
    ASSERT_NE(first, 0) << s.dump();
    EXPECT_EQ(s.find_column(first, "TOVA ver 0.5"), 1);
    EXPECT_EQ(s.text(first + 1, 1, 47), "usage >TOVA          ---- Normal(Color) screen ");
    EXPECT_EQ(s.text(first + 8, 1, 41), "      >TOVA C \">1h\"  ---- Color   screen ");
    EXPECT_EQ(s.text(first + 17, 1, 60), "                                     csr_define left=08d... ");
    EXPECT_EQ(s.text(first + 18, 1, 30), "      >SET TOVA=C m 0080757772");
    EXPECT_FALSE(s.contains("Atrb Copy"));
}

}  // namespace
}  // namespace e2e
