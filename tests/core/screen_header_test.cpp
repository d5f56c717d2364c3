// The volume line and the title line: drive, directory, pattern and free
// space, and a title that never wraps.
#include <cstring>
#include <string>
#include <vector>

#include "listing/entry.h"
#include "screen/header.h"
#include "screen/settings.h"
#include "screen_fixture.h"

using screen_test::ESC;

namespace {

const std::string STATUS_OPENED = ESC + "[H" + ESC + "[22B" + ESC + "[0m" + ESC + "[K";
const std::string CRLF = "\r\n";

// The title line as the console shows it: the bytes from its "\e[H" to its
// line end with every control sequence taken out.
std::string printed_title(const std::string& out) {
    const std::string home = ESC + "[H";
    size_t at = out.rfind(home);
    if (at == std::string::npos) return "<no home>";
    at += home.size();
    const size_t end = out.find(CRLF, at);
    if (end == std::string::npos) return "<no line end>";
    std::string shown;
    for (size_t i = at; i < end; ++i) {
        if (out[i] == 27 && i + 1 < end && out[i + 1] == '[') {
            i += 2;
            while (i < end && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
            continue;
        }
        shown += out[i];
    }
    return shown;
}

class screen_draw_header : public screen_test::screen_fixture {
protected:
    std::string header(const char* pattern_text) {
        take_output();
        draw_header(pattern_text);
        return take_output();
    }

    // After the header the cursor must stand at line 2, column 1: one line
    // end, last, behind a line 1 that does not reach column 80.
    void expect_cursor_on_line_two(const std::string& out) {
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out.substr(out.size() - 2), CRLF);
        EXPECT_EQ(out.find(CRLF), out.size() - 2) << scripted::visible(out);
        EXPECT_LE(printed_title(out).size(), 79u) << printed_title(out);
    }
};

TEST_F(screen_draw_header, root_of_drive_c_in_both_modes) {
    std::string out = header("*.*");
    EXPECT_BYTES(ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC + "[4;37mC:\\>*.*" + ESC + "[0;37m 2048000fre" + CRLF, out);
    EXPECT_EQ(printed_title(out), "TOVA @0.5C:\\>*.* 2048000fre");
    EXPECT_EQ(printed_title(out).size(), 27u);
    expect_cursor_on_line_two(out);

    scripted::reset();
    color_mode = 0;
    out = header("*.*");
    EXPECT_BYTES(ESC + "[H" + ESC + "[7;7mTOVA @0.5" + ESC + "[4;4mC:\\>*.*" + ESC + "[0;0m 2048000fre" + CRLF, out);
}

TEST_F(screen_draw_header, subdirectory_and_other_drive) {
    scripted::state().current_dir[2] = "WORK\\SRC";
    std::string out = header("*.*");
    EXPECT_BYTES(
        ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC + "[4;37mC:\\WORK\\SRC>*.*" + ESC + "[0;37m 2048000fre" + CRLF, out);
    EXPECT_EQ(printed_title(out), "TOVA @0.5C:\\WORK\\SRC>*.* 2048000fre");

    scripted::state().default_drive = 1;
    scripted::state().current_dir[1] = "SAVE";
    out = header("*.TXT");
    EXPECT_EQ(printed_title(out), "TOVA @0.5B:\\SAVE>*.TXT 2048000fre");
}

TEST_F(screen_draw_header, volume_label_goes_on_the_status_line_first) {
    std::strcpy(volume_label, "DATA");
    std::string out = header("*.*");
    EXPECT_BYTES(STATUS_OPENED + ESC + "[0;37mVolume=DATA" + ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC +
                     "[4;37mC:\\>*.*" + ESC + "[0;37m 2048000fre" + CRLF,
                 out);
    expect_cursor_on_line_two(out);

    scripted::reset();
    color_mode = 0;
    std::strcpy(volume_label, "MY DISK 011");
    out = header("*.*");
    EXPECT_EQ(out.substr(0, STATUS_OPENED.size() + 6 + 18), STATUS_OPENED + ESC + "[0;0mVolume=MY DISK 011");
    volume_label[0] = 0;
}

// A folder the scan could not read is said on the status line in DOS's
// words, where the label would stand, before the title.
TEST_F(screen_draw_header, a_folder_that_could_not_be_read_is_said_on_the_status_line) {
    const std::string title = ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC + "[4;37mC:\\>*.*" + ESC +
                              "[0;37m 2048000fre" + CRLF;
    const struct {
        int error;
        std::string text;
    } cases[] = {
        {DOS_TOO_MANY_OPEN_FILES, "Too many open files"},
        {DOS_INSUFFICIENT_MEMORY, "Insufficient memory"},
        {DOS_GENERAL_FAILURE, "General failure"},
    };
    for (const auto& c : cases) {
        listing_failure = c.error;
        const std::string out = header("*.*");
        EXPECT_BYTES(STATUS_OPENED + ESC + "[0;31m" + c.text + title, out);
        expect_cursor_on_line_two(out);
    }
    listing_failure = 0;
    EXPECT_BYTES(title, header("*.*"));
}

// Free bytes = sectors per cluster x free clusters x bytes per sector, in 64
// bits, shown in the eight columns of the size text.
TEST_F(screen_draw_header, free_space_in_sixty_four_bits) {
    struct free_case {
        dos_disk_space space;  // sectors per cluster, bytes per sector, free clusters
        std::string text;
    };
    const std::vector<free_case> cases = {
        {{4, 512, 1000}, " 2048000fre"},
        {{9, 3607, 3803}, " 120563Kfre"},       // 123456789 bytes
        {{128, 512, 65535}, "4194240Kfre"},     // past 2^31
        {{64, 65535, 65535}, " 262136Mfre"},    // past 2^32: the low half alone would be 4186112K
        {{8, 4096, 500000000}, "  15258Gfre"},  // a host disk
        {{0, 0, 0}, "       0fre"},
        {{1, 1, 99999999}, "99999999fre"},
    };
    for (const free_case& c : cases) {
        scripted::state().space = c.space;
        EXPECT_EQ(std::string(free_string(0)), c.text);
        const std::string out = header("*.*");
        EXPECT_EQ(printed_title(out), "TOVA @0.5C:\\>*.*" + c.text) << c.text;
        expect_cursor_on_line_two(out);
    }
}

TEST_F(screen_draw_header, text_operations) {
    EXPECT_STREQ(drive_string(), "C:\\");
    EXPECT_STREQ(dir_string(0), ">");
    scripted::state().current_dir[2] = "WORK\\SRC";
    EXPECT_STREQ(dir_string(0), "WORK\\SRC>");
    scripted::state().default_drive = 0;
    EXPECT_STREQ(drive_string(), "A:\\");
    const std::string deep(63, 'D');
    scripted::state().current_dir[0] = deep;
    EXPECT_EQ(std::string(dir_string(0)), deep + ">");
}

// A 63-character path and a 19-character pattern would make a title of 106
// characters. With the information line off the title may take the whole
// line: the directory gives up its middle, the rest stays whole and the line
// ends by column 79.
TEST_F(screen_draw_header, deep_directory_and_long_pattern_stay_on_one_line) {
    const std::string deep = "ALPHA.DIR\\BRAVO.DIR\\CHARLIE.DIR\\DELTA.DIR\\ECHOX.DIR\\FOXTROT.DIR";
    const std::string long_pattern = "\\WORK\\SRC\\TESTS\\*.C";
    ASSERT_EQ(deep.size(), 63u);
    ASSERT_EQ(long_pattern.size(), 19u);
    show_info = 0;
    scripted::state().current_dir[2] = deep;

    const std::string out = header(long_pattern.c_str());
    // 79 columns: title 9, drive 3, pattern 19, free space 11 leave 37 for
    // the directory: its first folders that fit, "...\\" and its last.
    const std::string dir = "ALPHA.DIR\\BRAVO.DIR\\...\\FOXTROT.DIR>";
    EXPECT_BYTES(ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC + "[4;37mC:\\" + dir + long_pattern + ESC +
                     "[0;37m 2048000fre" + CRLF,
                 out);
    expect_cursor_on_line_two(out);

    scripted::reset();
    color_mode = 0;
    show_info = 0;
    scripted::state().current_dir[2] = deep;
    const std::string mono = header(long_pattern.c_str());
    EXPECT_BYTES(
        ESC + "[H" + ESC + "[7;7mTOVA @0.5" + ESC + "[4;4mC:\\" + dir + long_pattern + ESC + "[0;0m 2048000fre" + CRLF,
        mono);

    // Beside the information line only 42 columns are left: the pattern too
    // gives up its middle, keeping its drive and its name part.
    scripted::reset();
    scripted::state().current_dir[2] = deep;
    const std::string shown = printed_title(header(long_pattern.c_str()));
    EXPECT_EQ(shown, "TOVA @0.5C:\\...IR>\\WORK\\...\\*.C 2048000fre");
    EXPECT_LE(shown.size(), 42u);
}

// With the information line off and "*.*" the directory text may take 53
// columns (path and ">"): one more and it is shortened to exactly that room.
TEST_F(screen_draw_header, without_the_information_line_the_directory_is_shortened_only_past_column_79) {
    show_info = 0;
    const std::string fits(52, 'F');
    scripted::state().current_dir[2] = fits;
    std::string out = header("*.*");
    EXPECT_EQ(printed_title(out), "TOVA @0.5C:\\" + fits + ">*.* 2048000fre");
    EXPECT_EQ(printed_title(out).size(), 79u);

    // A title past column 42 but within 79 is left whole.
    scripted::state().current_dir[2] = "PROJECTS\\TOVA\\SR";
    out = header("*.*");
    EXPECT_EQ(printed_title(out), "TOVA @0.5C:\\PROJECTS\\TOVA\\SR>*.* 2048000fre");

    const std::string one_more = "ABCD" + std::string(49, 'G');  // 53 characters
    scripted::state().current_dir[2] = one_more;
    out = header("*.*");
    EXPECT_EQ(printed_title(out), "TOVA @0.5C:\\..." + std::string(49, 'G') + ">*.* 2048000fre");
    EXPECT_EQ(printed_title(out).size(), 79u);
    expect_cursor_on_line_two(out);
}

// Beside the information line (from column 43) the title keeps to 42
// columns: the directory gives up its middle, so that the drive, the last
// folder, the pattern and the free space stay whole.
TEST_F(screen_draw_header, beside_the_information_line_the_directory_gives_up_its_middle) {
    const struct {
        const char* dir;
        const char* pattern;
        const char* title;
    } cases[] = {
        {"TMP\\A1\\B2\\C3\\D4\\MIXED", "*.*", "TOVA @0.5C:\\TMP\\...\\MIXED>*.* 2048000fre"},
        {"TMP\\TOVA", "*.*", "TOVA @0.5C:\\TMP\\TOVA>*.* 2048000fre"},
        // Exactly 42 columns: whole.
        {"ABCDEFGH\\ABCDEF", "*.*", "TOVA @0.5C:\\ABCDEFGH\\ABCDEF>*.* 2048000fre"},
        {"ABCDEFGH\\ABCDEFGH", "*.*", "TOVA @0.5C:\\...\\ABCDEFGH>*.* 2048000fre"},
        // The last folder's whole name leaves no room for a "\\" behind the dots.
        {"WORK\\DEEP\\FOLDERNA.EXT", "*.*", "TOVA @0.5C:\\...FOLDERNA.EXT>*.* 2048000fre"},
        {"PROJECTS\\TOVA\\BIG", "ITEM4*.TXT", "TOVA @0.5C:\\...\\BIG>ITEM4*.TXT 2048000fre"},
        // A path DOS gives with a closing "\\" keeps its last folder.
        {"LEVEL001\\LEVEL002\\LEVEL003\\LEVEL004\\", "*.*", "TOVA @0.5C:\\...\\LEVEL004\\>*.* 2048000fre"},
    };
    for (const auto& c : cases) {
        scripted::state().current_dir[2] = c.dir;
        const std::string out = header(c.pattern);
        EXPECT_EQ(printed_title(out), c.title) << c.dir;
        EXPECT_LE(printed_title(out).size(), 42u) << c.dir;
        expect_cursor_on_line_two(out);
    }
}

// Switching the information line draws the title again in the width it
// now has, when that differs; a short title is left as it is.
TEST_F(screen_draw_header, the_title_follows_the_information_line_switch) {
    take_output();
    redraw_title("*.*");
    EXPECT_BYTES("", take_output());

    scripted::state().current_dir[2] = "TMP\\A1\\B2\\C3\\D4\\MIXED";
    show_info = 0;
    redraw_title("*.*");
    const std::string whole = ESC + "[s" + ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC +
                              "[4;37mC:\\TMP\\A1\\B2\\C3\\D4\\MIXED>*.*" + ESC + "[0;37m 2048000fre" + ESC + "[0m" +
                              ESC + "[K" + ESC + "[u";
    EXPECT_BYTES(whole, take_output());
    show_info = 1;
    redraw_title("*.*");
    const std::string cut = ESC + "[s" + ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC + "[4;37mC:\\TMP\\...\\MIXED>*.*" +
                            ESC + "[0;37m 2048000fre" + ESC + "[0m" + ESC + "[K" + ESC + "[u";
    EXPECT_BYTES(cut, take_output());
}

// A listing cut at 99 entries says how many the pattern matched, at the
// right end of the status line, beside the volume label.
TEST_F(screen_draw_header, a_cut_listing_says_how_many_entries_matched) {
    const std::string title = ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC + "[4;37mC:\\>*.*" + ESC +
                              "[0;37m 2048000fre" + CRLF;
    const struct {
        uint32_t matched;
        std::string count;  // empty: nothing said
    } cases[] = {
        {99, ""},
        {100, "99 of 100"},
        {999, "99 of 999"},
        {1000, "99 of 1,000"},
        {5001, "99 of 5,001"},
        {1234567, "99 of 1,234,567"},
        {4294967295u, "99 of 4,294,967,295"},
    };
    for (const auto& c : cases) {
        matched_count = c.matched;
        const std::string out = header("*.*");
        if (c.count.empty()) {
            EXPECT_BYTES(title, out);
            continue;
        }
        const std::string at = ESC + "[H" + ESC + "[22B" + ESC + "[" + std::to_string(79 - c.count.size()) + "C" + ESC +
                               "[0;37m" + c.count;
        EXPECT_BYTES(STATUS_OPENED + at + title, out);
    }
    std::strcpy(volume_label, "DATA");
    matched_count = 5001;
    EXPECT_BYTES(STATUS_OPENED + ESC + "[0;37mVolume=DATA" + ESC + "[H" + ESC + "[22B" + ESC + "[68C" + ESC +
                     "[0;37m99 of 5,001" + title,
                 header("*.*"));
    volume_label[0] = 0;
    matched_count = 0;
}

}  // namespace
