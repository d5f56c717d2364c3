/*
 * A small terminal emulator that turns a program's output bytes into a grid of character cells, so
 * a test can ask what stands where and whether it is in reverse. Feeding bytes moves the cursor,
 * changes the current attribute and overwrites cells; the lookups then read that grid. Cursor,
 * attribute and deferred wrap persist from one feed to the next, so output must be fed in order.
 * Lines and columns count from 1, the grid's indices from 0.
 */
#include "screen_model.h"

#include <algorithm>
#include <vector>

namespace {

int clamp(int value, int low, int high) { return std::max(low, std::min(high, value)); }

// The numbers of a control sequence: "12;3" gives {12, 3}, "" gives {}.
std::vector<int> parameters(const std::string& text) {
    // A value of -1 means no digit seen since the last separator, which tells an omitted number
    // from a written 0. Omitted numbers next to a semicolon become 0: ";5" gives {0, 5} and "5;"
    // gives {5, 0}.
    std::vector<int> values;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            // The cap keeps a long run of digits from overflowing the int; the largest
            // intermediate value is 99999.
            if (value > 9999) value = 9999;
        } else if (c == ';') {
            values.push_back(value < 0 ? 0 : value);
            value = -1;
        }
    }
    if (value >= 0 || !values.empty()) values.push_back(value < 0 ? 0 : value);
    return values;
}

// Cursor moves treat a missing or zero count as 1.
int count_of(const std::vector<int>& values) { return values.empty() || values[0] == 0 ? 1 : values[0]; }

}  // namespace

// Positions outside the screen give the nearest edge cell, so the index stays within the grid.
const screen_cell& screen_model::at(int at_line, int at_column) const {
    return cells[clamp(at_line, 1, LINES) - 1][clamp(at_column, 1, COLUMNS) - 1];
}

std::string screen_model::text(int at_line, int at_column, int length) const {
    std::string out;
    // Stopping at the right edge may return fewer than length characters; without the bound, the
    // clamping lookup would repeat the last column.
    for (int i = 0; i < length && at_column + i <= COLUMNS; ++i) out += at(at_line, at_column + i).ch;
    return out;
}

void screen_model::feed(const std::string& bytes) {
    // Both ends are inclusive: the first line is cleared from its start column, the last up to its
    // end column, and lines between in full.
    auto erase = [&](int from_line, int from_column, int to_line, int to_column) {
        for (int l = from_line; l <= to_line; ++l) {
            const int first = l == from_line ? from_column : 1;
            const int last = l == to_line ? to_column : COLUMNS;
            for (int c = first; c <= last; ++c) cells[l - 1][c - 1] = screen_cell{};
        }
    };
    auto line_feed = [&]() {
        if (line < LINES) {
            ++line;
            return;
        }
        // On the bottom line the screen scrolls and the cursor line stays. Copying from the top
        // down reads each row before it is overwritten.
        for (int l = 1; l < LINES; ++l) {
            for (int c = 0; c < COLUMNS; ++c) cells[l - 1][c] = cells[l][c];
        }
        for (int c = 0; c < COLUMNS; ++c) cells[LINES - 1][c] = screen_cell{};
    };
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i++]);
        if (c == 27) {
            // A sequence cut off by the end of the bytes is dropped, not resumed by the next call,
            // so callers must pass whole sequences.
            if (i >= bytes.size()) break;
            if (bytes[i] != '[') {
                ++i;  // a two-byte escape: nothing Tova relies on
                continue;
            }
            ++i;
            std::string params;
            while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F) params += bytes[i++];
            if (i >= bytes.size()) break;
            const char final = bytes[i++];
            const std::vector<int> values = parameters(params);
            const bool private_mode = !params.empty() && (params[0] < '0' || params[0] > ';');
            if (private_mode) continue;  // "=8h" and the like set modes only
            wrap_pending = false;
            switch (final) {
                case 'A': line = clamp(line - count_of(values), 1, LINES); break;
                case 'B': line = clamp(line + count_of(values), 1, LINES); break;
                case 'C': column = clamp(column + count_of(values), 1, COLUMNS); break;
                case 'D': column = clamp(column - count_of(values), 1, COLUMNS); break;
                case 'H':
                case 'f':
                    line = clamp(values.size() > 0 && values[0] > 0 ? values[0] : 1, 1, LINES);
                    column = clamp(values.size() > 1 && values[1] > 0 ? values[1] : 1, 1, COLUMNS);
                    break;
                case 'J': {
                    const int mode = values.empty() ? 0 : values[0];
                    // The whole clear homes the cursor, as on DOS's console
                    // (the host layer adds the move home).
                    if (mode == 2) {
                        erase(1, 1, LINES, COLUMNS);
                        line = 1;
                        column = 1;
                    }
                    if (mode == 0) erase(line, column, LINES, COLUMNS);
                    if (mode == 1) erase(1, 1, line, column);
                    break;
                }
                case 'K': {
                    const int mode = values.empty() ? 0 : values[0];
                    if (mode == 0) erase(line, column, line, COLUMNS);
                    if (mode == 1) erase(line, 1, line, column);
                    if (mode == 2) erase(line, 1, line, COLUMNS);
                    break;
                }
                case 'm':
                    // An empty list resets like 0. Numbers apply from left to right, so "0;7" ends
                    // in reverse.
                    if (values.empty()) reverse = false;
                    for (int v : values) {
                        if (v == 0 || v == 27) reverse = false;
                        if (v == 7) reverse = true;
                    }
                    break;
                case 's':
                    saved_line = line;
                    saved_column = column;
                    break;
                case 'u':
                    line = saved_line;
                    column = saved_column;
                    break;
                default: break;
            }
            continue;
        }
        switch (c) {
            case '\r':
                column = 1;
                wrap_pending = false;
                continue;
            case '\n':
                line_feed();
                wrap_pending = false;
                continue;
            case '\b':
                column = std::max(1, column - 1);
                wrap_pending = false;
                continue;
            // Tab stops are eight columns apart: columns 1 to 8 go to 9, column 9 to 17. No cell
            // is written.
            case '\t': column = std::min(COLUMNS, (column - 1) / 8 * 8 + 9); continue;
            default: break;
        }
        if (c < 32 || c == 127) continue;  // the bell and other controls print nothing
        // Filling the last column leaves the cursor there, and only the next printed character
        // wraps. A full line followed by a carriage return and line feed thus advances one line,
        // not two.
        if (wrap_pending) {
            column = 1;
            line_feed();
            wrap_pending = false;
        }
        cells[line - 1][column - 1] = screen_cell{static_cast<char>(c), reverse};
        if (column < COLUMNS) {
            ++column;
        } else {
            wrap_pending = true;
        }
    }
}
