#include "browser/browse.h"

#include "base/text.h"
#include "browser/browser_commands.h"
#include "commands/batch.h"
#include "input/keys.h"
#include "screen/cell.h"
#include "screen/grid.h"
#include "screen/header.h"
#include "screen/quit.h"
#include "screen/sequences.h"

namespace {

constexpr int16_t LAST_ROW = 19;
constexpr int16_t LAST_COL_OFFSET = (GRID_COLUMNS - 1) * CELL_WIDTH;

// The console cursor stands on the first column of the cursor cell; every
// move is relative to it.
struct cursor_state {
    file_entry** table;
    char* pattern;
    int16_t last_index;
    int16_t cursor;
    int16_t row;
    int16_t col_offset;
};

void repeat(const char* sequence, int times) {
    for (int i = 0; i < times; ++i) put_raw(sequence);
}

// Leaves the cell, writes the move, enters the new cell.
void move_to(cursor_state& s, int16_t cursor, int16_t row, int16_t col_offset, const char* sequence, int times,
             const char* then) {
    draw_cell(s.table, s.cursor, CELL_PLAIN);
    repeat(sequence, times);
    if (then != nullptr) put_raw(then);
    s.cursor = cursor;
    s.row = row;
    s.col_offset = col_offset;
    draw_cell(s.table, s.cursor, CELL_CURSOR);
    draw_cursor_host_name(s.table[s.cursor], s.pattern);
}

void move_down(cursor_state& s) {
    if (s.row >= LAST_ROW || s.cursor + GRID_COLUMNS > s.last_index) return;
    move_to(s, static_cast<int16_t>(s.cursor + GRID_COLUMNS), static_cast<int16_t>(s.row + 1), s.col_offset, SEQ_DOWN,
            1, nullptr);
}

void move_up(cursor_state& s) {
    if (s.row <= 0) return;
    move_to(s, static_cast<int16_t>(s.cursor - GRID_COLUMNS), static_cast<int16_t>(s.row - 1), s.col_offset, SEQ_UP, 1,
            nullptr);
}

void move_right(cursor_state& s) {
    if (s.cursor + 1 > s.last_index) return;
    const int16_t next = static_cast<int16_t>(s.cursor + 1);
    if (s.col_offset < LAST_COL_OFFSET) {
        move_to(s, next, s.row, static_cast<int16_t>(s.col_offset + CELL_WIDTH), SEQ_RIGHT_CELL, 1, nullptr);
    } else {
        move_to(s, next, static_cast<int16_t>(s.row + 1), 0, SEQ_LEFT_CELL, GRID_COLUMNS - 1, SEQ_DOWN);
    }
}

void move_left(cursor_state& s) {
    if (s.cursor <= 0) return;
    const int16_t previous = static_cast<int16_t>(s.cursor - 1);
    if (s.col_offset != 0) {
        move_to(s, previous, s.row, static_cast<int16_t>(s.col_offset - CELL_WIDTH), SEQ_LEFT_CELL, 1, nullptr);
    } else {
        move_to(s, previous, static_cast<int16_t>(s.row - 1), LAST_COL_OFFSET, SEQ_RIGHT_CELL, GRID_COLUMNS - 1,
                SEQ_UP);
    }
}

// Selects or deselects a file; true when a directory was entered instead.
bool enter_key(cursor_state& s) {
    if (s.last_index < 0) return false;
    file_entry* e = s.table[s.cursor];
    if (e->attr & ATTR_DIRECTORY) {
        return enter_directory(e, s.pattern);
    }
    int16_t mode;
    if (e->mark == MARK_SELECTED) {
        e->mark = 0;
        mode = CELL_PLAIN;
    } else {
        e->mark = MARK_SELECTED;
        mode = CELL_SELECTED;
    }
    draw_cell(s.table, s.cursor, mode);
    move_right(s);
    return false;
}

}  // namespace

void browse(file_entry** table, int16_t last_index, char* pattern) {
    draw_header(pattern);
    cursor_state s = {table, pattern, last_index, 0, 0, 0};
    if (last_index >= 0) {
        draw_cell(table, 0, CELL_CURSOR);
        draw_cursor_host_name(table[0], pattern);
    }
    for (;;) {
        const int16_t key = read_browser_key();
        switch (key) {
            case KEY_ENTER:
                if (enter_key(s)) return;
                break;
            case '2': move_down(s); break;
            case '4': move_left(s); break;
            case '6': move_right(s); break;
            case '8': move_up(s); break;
            case '.':
            case 'a':
            case 'c':
            case 'd':
            case 'g':
            case 't':
            case 'u': command_key(table, last_index, key, pattern); return;
            case '0': change_drive(); return;
            case 'w': ask_pattern(pattern); return;
            case 'p': switch_info_line(table, last_index, s.cursor, pattern); break;
            case '@': show_about(); break;
            case 'q': quit_program();
            default: put_raw(BELL); break;
        }
    }
}
