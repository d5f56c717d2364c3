// A copy of the 80x25 DOS screen as the program drew it: characters,
// colours, the cursor and the saved cursor, kept by reading the bytes the
// program writes, so that the screen can be painted again whole when the
// terminal lost it (a stop, a resize). The screen is never read back from
// the terminal.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace screen_shadow {

constexpr int LINES = 25;
constexpr int COLUMNS = 80;

// A cell's look: the colours (0 for the terminal's own, else 1 + the
// ECMA-48 number) and the attributes the screen's sequences set.
enum : uint16_t {
    LOOK_FG_MASK = 0x000F,
    LOOK_BG_SHIFT = 4,
    LOOK_BG_MASK = 0x00F0,
    LOOK_BOLD = 0x0100,
    LOOK_UNDERLINE = 0x0200,
    LOOK_BLINK = 0x0400,
    LOOK_REVERSE = 0x0800,
    LOOK_CONCEALED = 0x1000,
};

struct position {
    int line;    // 0 to LINES - 1
    int column;  // 0 to COLUMNS - 1
};

// Reads the bytes as a terminal would: text, CR, LF, BS, TAB, and the
// sequences ESC [ ... m, J, K, A, B, C, D, H, f, s, u; other sequences are
// passed over whole. A sequence may be split between two calls.
void take(const char* data, size_t length);

// Starts afresh: a blank screen, cursor home, no attributes.
void reset();

char char_at(int line, int column);
uint16_t look_at(int line, int column);
uint16_t current_look();
position cursor();
position saved_cursor();

// Writes into out (capacity bytes) the bytes that paint the whole screen on
// a terminal and leave its cursor, saved cursor and attributes as the
// shadow has them; returns their count. REPAINT_CAPACITY always suffices.
constexpr size_t REPAINT_CAPACITY = 64 * 1024;
size_t repaint(char* out, size_t capacity);

}  // namespace screen_shadow
