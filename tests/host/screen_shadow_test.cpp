// The shadow of the screen read from the bytes written: what each sequence
// does to it, sequences cut between two writes, and a repaint that, read
// back, gives the very same screen.
#include "dos/posix/screen_shadow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace screen_shadow;

// The bytes as the console hands them over.
void feed(std::string bytes) { take(bytes.data(), bytes.size()); }

std::string line_text(int line) {
    std::string text;
    for (int c = 0; c < COLUMNS; ++c) text += char_at(line, c);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool at(int line, int column) { return cursor().line == line && cursor().column == column; }

// Everything the shadow holds, for comparing two of them.
struct snapshot {
    std::vector<char> chars;
    std::vector<uint16_t> looks;
    position cursor_at;
    position saved_at;
    uint16_t look;
    bool operator==(const snapshot& o) const {
        return chars == o.chars && looks == o.looks && cursor_at.line == o.cursor_at.line &&
               cursor_at.column == o.cursor_at.column && saved_at.line == o.saved_at.line &&
               saved_at.column == o.saved_at.column && look == o.look;
    }
};

snapshot take_snapshot() {
    snapshot s;
    for (int l = 0; l < LINES; ++l) {
        for (int c = 0; c < COLUMNS; ++c) {
            s.chars.push_back(char_at(l, c));
            s.looks.push_back(look_at(l, c));
        }
    }
    s.cursor_at = cursor();
    s.saved_at = saved_cursor();
    s.look = current_look();
    return s;
}

class shadow : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
};

TEST_F(shadow, text_line_ends_wrap_and_scroll) {
    feed("one\r\ntwo");
    EXPECT_EQ(line_text(0), "one");
    EXPECT_EQ(line_text(1), "two");
    EXPECT_TRUE(at(1, 3));
    // The 80th character leaves the cursor waiting on it; the 81st goes to
    // the next line.
    reset();
    feed(std::string(80, 'a'));
    EXPECT_TRUE(at(0, 79));
    feed("b");
    EXPECT_EQ(line_text(1), "b");
    EXPECT_TRUE(at(1, 1));
    // A line feed on the last line moves every line up.
    reset();
    feed("top\r\n");
    for (int i = 1; i < LINES; ++i) feed("line " + std::to_string(i) + "\r\n");
    EXPECT_EQ(line_text(0), "line 1");
    EXPECT_EQ(line_text(LINES - 2), "line 24");
    EXPECT_EQ(line_text(LINES - 1), "");
    EXPECT_TRUE(at(LINES - 1, 0));
    // Backspace and tab move the cursor.
    reset();
    feed("abc\b\bX\tY");
    EXPECT_EQ(line_text(0), "aXc     Y");
}

// A run of text past the last cell of the screen scrolls it, in one write
// or cut anywhere, and what follows the run is read as it was.
TEST_F(shadow, text_past_the_last_cell_scrolls_the_screen) {
    const std::string bytes = "top\x1b[25;75Habcdefghij\x1b[1;1HZ";
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        reset();
        feed(bytes.substr(0, cut));
        feed(bytes.substr(cut));
        EXPECT_EQ(line_text(LINES - 2), std::string(74, ' ') + "abcdef");
        EXPECT_EQ(line_text(LINES - 1), "ghij");
        EXPECT_EQ(line_text(0), "Z");
    }
}

TEST_F(shadow, cursor_sequences_move_within_the_screen) {
    const struct {
        const char* bytes;
        int line;
        int column;
    } cases[] = {
        {"\x1b[5;10H", 4, 9},        {"\x1b[H", 0, 0},          {"\x1b[5;10f", 4, 9},       {"\x1b[99;99H", 24, 79},
        {"\x1b[H\x1b[22B", 22, 0},   {"\x1b[3;3H\x1b[A", 1, 2}, {"\x1b[3;3H\x1b[9A", 0, 2}, {"\x1b[15C", 0, 15},
        {"\x1b[75C\x1b[15C", 0, 79}, {"\x1b[5C\x1b[15D", 0, 0}, {"\x1b[5C\x1b[0D", 0, 4},   {"\x1b[30G\x1b[7d", 6, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes + 1);
        reset();
        feed(c.bytes);
        EXPECT_TRUE(at(c.line, c.column)) << cursor().line << "," << cursor().column;
    }
}

TEST_F(shadow, save_and_restore_bring_back_position_and_look) {
    feed("\x1b[7;33m\x1b[3;4H\x1b[s\x1b[0;37m\x1b[H\x1b[42Cinfo\x1b[u");
    EXPECT_TRUE(at(2, 3));
    EXPECT_EQ(current_look(), (3 + 1) | LOOK_REVERSE);
    EXPECT_EQ(char_at(0, 42), 'i');
    EXPECT_EQ(look_at(0, 42), 7 + 1);
}

TEST_F(shadow, renditions_set_the_look_of_what_follows) {
    const struct {
        const char* bytes;
        uint16_t look;
    } cases[] = {
        {"\x1b[0;37m", 8},
        {"\x1b[7;32m", 3 | LOOK_REVERSE},
        {"\x1b[4;37m", 8 | LOOK_UNDERLINE},
        {"\x1b[1;5;8m", LOOK_BOLD | LOOK_BLINK | LOOK_CONCEALED},
        {"\x1b[31;44m", 2 | (5 << LOOK_BG_SHIFT)},
        {"\x1b[31;44m\x1b[39m", 5 << LOOK_BG_SHIFT},
        {"\x1b[7;31m\x1b[27m", 2},
        {"\x1b[7;31m\x1b[m", 0},
        {"\x1b[7;31m\x1b[0m", 0},
        {"\x1b[1;4;7;36;41m", LOOK_BOLD | LOOK_UNDERLINE | LOOK_REVERSE | 7 | (2 << LOOK_BG_SHIFT)},
        // An extended colour is passed over with what follows it.
        {"\x1b[7m\x1b[38;5;200m", LOOK_REVERSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes + 1);
        reset();
        feed(std::string(c.bytes) + "x");
        EXPECT_EQ(look_at(0, 0), c.look);
    }
}

TEST_F(shadow, erasing_keeps_the_background_only) {
    feed("\x1b[7;33mabcdef\x1b[44m\x1b[1;3H\x1b[K");
    EXPECT_EQ(line_text(0), "ab");
    EXPECT_EQ(look_at(0, 2), 5 << LOOK_BG_SHIFT);
    feed("\x1b[2;1Hsecond\x1b[1;2H\x1b[1K");
    EXPECT_EQ(line_text(0), "");
    EXPECT_EQ(line_text(1), "second");
    feed("\x1b[0m\x1b[2J");
    EXPECT_EQ(line_text(1), "");
    EXPECT_EQ(look_at(1, 0), 0);
    feed("\x1b[5;1Hfive\x1b[6;1Hsix\x1b[5;3H\x1b[J");
    EXPECT_EQ(line_text(4), "fi");
    EXPECT_EQ(line_text(5), "");
}

TEST_F(shadow, other_sequences_are_passed_over_whole) {
    feed("a\x1b]0;title\ab\x1b]2;t\x1b\\c\x1b[?25ld\x1b(Be\x1b[>1;2cf\x1b[1;2;3;4;5;6;7mg");
    EXPECT_EQ(line_text(0), "abcdefg");
}

// Whatever the cut between two writes, the screen is the same.
TEST_F(shadow, a_sequence_cut_between_two_writes_reads_the_same) {
    const std::string bytes =
        "\x1b[0;37m\x1b[H\x1b[2Jtitle\x1b[s\x1b[7;33m\x1b[12;40H\x1b]0;x\a.name\x1b[u\x1b[15C\x1b[1;4;7;36;41mcell\r\n"
        "\x1b[22B\x1b[0m\x1b[K" +
        std::string(90, 'w');
    feed(bytes);
    const snapshot whole = take_snapshot();
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        reset();
        feed(bytes.substr(0, cut));
        feed(bytes.substr(cut));
        EXPECT_TRUE(take_snapshot() == whole);
    }
}

// Text and short sequences read in one go leave the screen as reading
// them a byte at a time does: runs of every length up to forty, starting
// anywhere in a line, ended by each kind of byte.
TEST_F(shadow, runs_read_whole_equal_runs_read_byte_by_byte) {
    const std::string enders[] = {"\x1b[u", "\x7f", "\r", "\x1b[1;2H", "\x1b[0;37m", "\x1b[123C", ""};
    for (int length = 1; length <= 40; ++length) {
        for (int column : {0, 10, 63, 64, 70, 79}) {
            for (const std::string& ender : enders) {
                std::string text;
                for (int i = 0; i < length; ++i) text += static_cast<char>(i % 3 == 2 ? '\xe9' : 'a' + i % 26);
                const std::string bytes = "\x1b[7;33m\x1b[25;1Hz\x1b[s\x1b[3;" + std::to_string(column + 1) +
                                          "H\x1b[0;3" + std::to_string(length % 8) + "m" + text + ender + "tail";
                SCOPED_TRACE(bytes);
                reset();
                feed("\x1b[44m\x1b[2J" + std::string(2 * COLUMNS, '#'));
                feed(bytes);
                const snapshot whole = take_snapshot();
                reset();
                feed("\x1b[44m\x1b[2J" + std::string(2 * COLUMNS, '#'));
                for (char b : bytes) feed(std::string(1, b));
                EXPECT_TRUE(take_snapshot() == whole);
            }
        }
    }
}

// The repaint, read by a fresh shadow, gives back every cell, both cursors
// and the look in force; it starts from a cleared screen.
TEST_F(shadow, a_repaint_read_back_gives_the_same_screen) {
    const std::vector<std::string> screens = {
        "",
        "\x1b[0;37m\x1b[m\x1b[2J\x1b[H\x1b[1B\x1b[0;33m.              \x1b[0;32mA.TXT\x1b[H\x1b[22B\x1b[0m\x1b[K\x1b[1A"
        "\x1b[7;36mAtrb Copy\x1b[H\x1b[7;32mTOVA\x1b[4;37mC:\\>\x1b[0;37m fre\r\n\x1b[s\x1b[7;33m.  \x1b[u",
        "\x1b[44m\x1b[2J\x1b[31mred on blue\x1b[5;5H\x1b[1;4;5;7;8;36;47mall\x1b[s\x1b[25;1H\x1b[0;32mlast" +
            std::string(76, '!'),
        std::string(2100, 'x') + "\x1b[3;3H\x1b[s\x1b[7m",
    };
    for (const std::string& bytes : screens) {
        SCOPED_TRACE(bytes.size());
        reset();
        feed(bytes);
        const snapshot drawn = take_snapshot();
        std::vector<char> out(REPAINT_CAPACITY);
        const size_t length = repaint(out.data(), out.size());
        ASSERT_GT(length, 0u);
        const std::string painted(out.data(), length);
        EXPECT_EQ(painted.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
        // A screen drawn over anything at all.
        reset();
        feed("\x1b[7;31m" + std::string(300, '#') + "\x1b[9;9H\x1b[s");
        feed(painted);
        EXPECT_TRUE(take_snapshot() == drawn);
    }
}

TEST_F(shadow, the_fullest_screen_fits_the_repaint_buffer) {
    // Every cell in a look of its own, the longest rendition each.
    for (int i = 0; i < LINES * COLUMNS; ++i) feed(i % 2 ? "\x1b[1;4;5;7;8;37;47mx" : "\x1b[1;4;5;7;8;36;46my");
    const snapshot drawn = take_snapshot();
    std::vector<char> out(REPAINT_CAPACITY);
    const size_t length = repaint(out.data(), out.size());
    ASSERT_GT(length, 0u);
    reset();
    feed(std::string(out.data(), length));
    EXPECT_TRUE(take_snapshot() == drawn);
    EXPECT_EQ(repaint(out.data(), 1000), 0u) << "a buffer too small is refused, not overrun";
}

}  // namespace
