// A captured terminal screen as a grid of cells: the character, its
// foreground colour and the attributes the tests look at.
#pragma once
#include <string>
#include <vector>

namespace support {

// Foreground colours as ECMA-48 numbers them (30 + n); DEFAULT_COLOR when
// no colour was selected.
enum : int {
    DEFAULT_COLOR = -1,
    BLACK = 0,
    RED = 1,
    GREEN = 2,
    YELLOW = 3,
    BLUE = 4,
    MAGENTA = 5,
    CYAN = 6,
    WHITE = 7,
};

struct screen_cell {
    std::string glyph = " ";  // one character, UTF-8
    int fg = DEFAULT_COLOR;
    bool reverse = false;
    bool underline = false;
    bool bold = false;
};

struct screen_grid {
    int width = 0;
    std::vector<std::vector<screen_cell>> lines;

    int height() const { return static_cast<int>(lines.size()); }
    // Lines and columns count from 1; outside the grid a blank default cell.
    const screen_cell& at(int line, int column) const;
    // The whole line, trailing blanks included (width characters).
    std::string text(int line) const;
    std::string text(int line, int column, int length) const;
    bool contains(const std::string& text) const;
    // The first line (from 1) holding the text, 0 when none does.
    int find_line(const std::string& text, int from_line = 1) const;
    // The last line holding the text, 0 when none does.
    int find_last_line(const std::string& text) const;
    // The column (from 1) where the text starts on that line, 0 when absent.
    int find_column(int line, const std::string& text) const;
    // Every line, for failure messages.
    std::string dump() const;
    // The looks of each line as runs of columns, for failure messages.
    std::string dump_looks() const;
};

// Parses `capture-pane -e -p` output: text with SGR sequences. The
// attribute state carries from line to line, as tmux writes it.
screen_grid parse_capture(const std::string& raw, int width);

// The cell's look in words, for failure messages.
std::string describe(const screen_cell& cell);

}  // namespace support
