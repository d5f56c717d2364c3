/*
 * Turns captured terminal text with escape sequences into rows of cells and answers questions
 * about them. parse_capture walks the bytes once, letting apply_sgr change a running state of
 * colour and attributes that is stamped on each cell it stores. The searches and dumps read the
 * cells through at(), which answers a blank cell outside the grid, so they need no bounds checks
 * of their own. Positions count from 1, which leaves 0 free to mean not found.
 */
#include "support/screen_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace support {

namespace {

const screen_cell BLANK_CELL{};

struct sgr_state {
    int fg = DEFAULT_COLOR;
    bool reverse = false;
    bool underline = false;
    bool bold = false;
};

std::vector<int> parameters(const std::string& text) {
    std::vector<int> values;
    if (text.empty()) {
        values.push_back(0);
        return values;
    }
    size_t start = 0;
    // The <= lets a separator at the very end still yield its empty field: "1;" gives 1 and 0,
    // "1;;4" gives 1, 0 and 4.
    while (start <= text.size()) {
        size_t end = text.find_first_of(";:", start);
        if (end == std::string::npos) end = text.size();
        values.push_back(end == start ? 0 : std::atoi(text.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return values;
}

// Works from left to right on the state so far: "0;1;31" resets first, then leaves bold and red
// set.
void apply_sgr(const std::string& text, sgr_state& s) {
    std::vector<int> p = parameters(text);
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            s = sgr_state{};
        } else if (v == 1) {
            s.bold = true;
        } else if (v == 4) {
            s.underline = true;
        } else if (v == 7) {
            s.reverse = true;
        } else if (v == 22) {
            s.bold = false;
        } else if (v == 24) {
            s.underline = false;
        } else if (v == 27) {
            s.reverse = false;
        } else if (v >= 30 && v <= 37) {
            s.fg = v - 30;
        } else if (v == 39) {
            s.fg = DEFAULT_COLOR;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight plain ones: 91 becomes 9.
            s.fg = v - 90 + 8;
        } else if (v == 38 || v == 48 || v == 58) {
            // Extended colours: 5;n or 2;r;g;b. Only the foreground counts.
            if (i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
                if (v == 38) s.fg = p[i + 2];
                // The arguments are skipped for 48 and 58 too; otherwise the last 1 of "48;5;1"
                // would be taken as bold.
                i += 2;
            } else if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
                // One past the palette's 0 to 255 stands for every direct colour, so two different
                // RGB foregrounds compare equal.
                if (v == 38) s.fg = 256;
                i += 4;
            }
        }
        // Backgrounds and the other attributes do not matter here.
    }
}

// Reads the length from the lead byte's high bits: 0xC3 gives 2, 0xE2 gives 3. A stray
// continuation byte counts as 1, so the parser still moves on.
size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

// The result refers into the grid or to the shared blank cell, so a reference into the grid must
// not outlive a change to its lines.
const screen_cell& screen_grid::at(int line, int column) const {
    if (line < 1 || line > height() || column < 1 || column > width) return BLANK_CELL;
    const std::vector<screen_cell>& row = lines[static_cast<size_t>(line - 1)];
    if (static_cast<size_t>(column) > row.size()) return BLANK_CELL;
    return row[static_cast<size_t>(column - 1)];
}

std::string screen_grid::text(int line) const { return text(line, 1, width); }

std::string screen_grid::text(int line, int column, int length) const {
    std::string out;
    // The length counts cells, not bytes: a cell holding a multi-byte character adds all its
    // bytes.
    for (int c = column; c < column + length; ++c) out += at(line, c).glyph;
    return out;
}

bool screen_grid::contains(const std::string& wanted) const { return find_line(wanted) != 0; }

int screen_grid::find_line(const std::string& wanted, int from_line) const {
    for (int l = from_line < 1 ? 1 : from_line; l <= height(); ++l) {
        if (text(l).find(wanted) != std::string::npos) return l;
    }
    return 0;
}

int screen_grid::find_last_line(const std::string& wanted) const {
    for (int l = height(); l >= 1; --l) {
        if (text(l).find(wanted) != std::string::npos) return l;
    }
    return 0;
}

int screen_grid::find_column(int line, const std::string& wanted) const {
    // Columns and bytes agree as long as the line is plain ASCII, which is
    // all tova writes.
    size_t at_byte = text(line).find(wanted);
    return at_byte == std::string::npos ? 0 : static_cast<int>(at_byte) + 1;
}

std::string screen_grid::dump() const {
    std::string out;
    for (int l = 1; l <= height(); ++l) {
        std::string t = text(l);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        char number[16];
        snprintf(number, sizeof number, "%2d|", l);
        out += number + t + "\n";
    }
    return out;
}

std::string screen_grid::dump_looks() const {
    std::string out;
    for (int l = 1; l <= height(); ++l) {
        std::string runs;
        int start = 1;
        // Runs one column past the width so that the last run is closed as well. Bold is not
        // compared, so a change of bold alone does not split a run.
        for (int c = 2; c <= width + 1; ++c) {
            const screen_cell& a = at(l, start);
            const screen_cell& b = at(l, c);
            if (c <= width && a.fg == b.fg && a.reverse == b.reverse && a.underline == b.underline) continue;
            if (a.fg != DEFAULT_COLOR || a.reverse || a.underline) {
                screen_cell look = a;
                look.glyph = "";
                // With the glyph emptied, the description begins with two quotes and a blank, the
                // three characters cut off here: red over columns 3 to 5 gives " 3-5:red".
                runs += " " + std::to_string(start) + "-" + std::to_string(c - 1) + ":" + describe(look).substr(3);
            }
            start = c;
        }
        if (!runs.empty()) out += std::to_string(l) + "|" + runs + "\n";
    }
    return out;
}

screen_grid parse_capture(const std::string& raw, int width) {
    screen_grid grid;
    grid.width = width;
    sgr_state state;
    std::vector<screen_cell> row;
    size_t i = 0;
    // Short rows are padded to the width. A longer row keeps its extra cells, though at() answers
    // blank beyond the width.
    auto end_row = [&] {
        while (static_cast<int>(row.size()) < width) row.push_back(BLANK_CELL);
        grid.lines.push_back(row);
        row.clear();
    };
    while (i < raw.size()) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == '\n') {
            end_row();
            ++i;
            continue;
        }
        if (c == 0x1B) {
            // CSI: ESC [ parameters final; only SGR ("m") changes the look.
            if (i + 1 < raw.size() && raw[i + 1] == '[') {
                size_t j = i + 2;
                while (j < raw.size() && ((raw[j] >= '0' && raw[j] <= '9') || raw[j] == ';' || raw[j] == ':')) ++j;
                if (j < raw.size()) {
                    if (raw[j] == 'm') apply_sgr(raw.substr(i + 2, j - i - 2), state);
                    i = j + 1;
                    continue;
                }
            }
            // OSC and other strings: skip up to the string terminator.
            if (i + 1 < raw.size() && raw[i + 1] == ']') {
                // Whichever terminator comes first ends the string, BEL or ESC backslash; with
                // neither, the rest of the capture is skipped.
                size_t bel = raw.find('\a', i);
                size_t st = raw.find("\x1b\\", i);
                size_t end = std::min(bel == std::string::npos ? raw.size() : bel + 1,
                                      st == std::string::npos ? raw.size() : st + 2);
                i = end;
                continue;
            }
            // Any other escape is dropped together with the byte after it.
            i += 2;
            continue;
        }
        size_t n = utf8_length(c);
        screen_cell cell;
        cell.glyph = raw.substr(i, n);
        cell.fg = state.fg;
        cell.reverse = state.reverse;
        cell.underline = state.underline;
        cell.bold = state.bold;
        row.push_back(cell);
        i += n;
    }
    // Text after the last newline still makes a row, while a capture ending in a newline gets no
    // extra empty one.
    if (!row.empty()) end_row();
    return grid;
}

// A bold red A reads "'A' red bold"; colours without a name here are given by number, as in
// "colour 9".
std::string describe(const screen_cell& cell) {
    static const char* const NAMES[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    std::string out = "'" + cell.glyph + "' ";
    if (cell.fg == DEFAULT_COLOR) {
        out += "default";
    } else if (cell.fg >= 0 && cell.fg < 8) {
        out += NAMES[cell.fg];
    } else {
        out += "colour " + std::to_string(cell.fg);
    }
    if (cell.reverse) out += " reverse";
    if (cell.underline) out += " underline";
    if (cell.bold) out += " bold";
    return out;
}

}  // namespace support
