#include "screen_shadow.h"

#include <string.h>

namespace screen_shadow {
namespace {

enum class state : uint8_t {
    TEXT,
    ESCAPE,
    CONTROL_SEQUENCE,
    STRING,         // OSC, DCS and the like, up to BEL or ESC backslash
    STRING_ESCAPE,  // ESC inside a string
    SKIP_ONE,       // ESC and an intermediate: one more byte to pass over
};

constexpr int MAX_PARAMETERS = 16;
constexpr int MAX_PARAMETER = 9999;
constexpr int TAB_WIDTH = 8;
constexpr uint8_t ESC = 0x1b;
constexpr int CELLS = LINES * COLUMNS;

// Bytes that are shown: all but the C0 controls and DEL.
struct printable_table {
    bool shown[256] = {};
    constexpr printable_table() {
        for (int b = 0x20; b < 256; ++b) shown[b] = b != 0x7f;
    }
};
constexpr printable_table PRINTABLE;

struct shadow_state {
    // Line after line; 0 stands for a cell never written, shown blank.
    uint8_t chars[CELLS];
    uint16_t looks[CELLS];
    int line;
    int column;
    // The last column was written: the next character goes to the next
    // line first, as terminals wrap.
    bool wrap_pending;
    uint16_t look;
    int saved_line;
    int saved_column;
    uint16_t saved_look;
    state parse;
    bool ignored;  // a private or intermediate sequence: passed over
    int count;     // parameters begun
    int parameters[MAX_PARAMETERS];
};

shadow_state s;

int cell(int line, int column) { return line * COLUMNS + column; }

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Erased cells keep the background colour only, as terminals erase.
void blank(int line, int from, int to) {
    const uint16_t look = s.look & LOOK_BG_MASK;
    memset(&s.chars[cell(line, from)], ' ', static_cast<size_t>(to - from));
    for (int c = cell(line, from); c < cell(line, to); ++c) s.looks[c] = look;
}

void line_feed() {
    s.wrap_pending = false;
    if (s.line < LINES - 1) {
        ++s.line;
        return;
    }
    memmove(s.chars, s.chars + COLUMNS, CELLS - COLUMNS);
    memmove(s.looks, s.looks + COLUMNS, (CELLS - COLUMNS) * sizeof s.looks[0]);
    blank(LINES - 1, 0, COLUMNS);
}

void put_run(const uint8_t* text, size_t length) {
    while (length > 0) {
        if (s.wrap_pending) {
            s.column = 0;
            line_feed();
        }
        const size_t room = static_cast<size_t>(COLUMNS - s.column);
        const size_t n = length < room ? length : room;
        const int at = cell(s.line, s.column);
        memcpy(&s.chars[at], text, n);
        for (size_t i = 0; i < n; ++i) s.looks[at + static_cast<int>(i)] = s.look;
        s.column += static_cast<int>(n);
        text += n;
        length -= n;
        if (s.column == COLUMNS) {
            s.column = COLUMNS - 1;
            s.wrap_pending = true;
        }
    }
}

void control(uint8_t b) {
    switch (b) {
        case '\r':
            s.column = 0;
            s.wrap_pending = false;
            break;
        case '\n':
        case '\v':
        case '\f': line_feed(); break;
        case '\b':
            if (s.column > 0) --s.column;
            s.wrap_pending = false;
            break;
        case '\t': s.column = clamp((s.column / TAB_WIDTH + 1) * TAB_WIDTH, 0, COLUMNS - 1); break;
        case ESC: s.parse = state::ESCAPE; break;
        default: break;
    }
}

void save_cursor() {
    s.saved_line = s.line;
    s.saved_column = s.column;
    s.saved_look = s.look;
}

// Terminals bring the attributes back with the position.
void restore_cursor() {
    s.line = s.saved_line;
    s.column = s.saved_column;
    s.look = s.saved_look;
    s.wrap_pending = false;
}

// What one parameter of a rendition does to a look: the bits it keeps and
// the bits it sets; whether it starts an extended colour (38, 48), after
// which the rest of the sequence is no rendition. The table holds every
// number of two digits; larger ones change nothing.
struct look_change {
    uint16_t keep;
    uint16_t set;
    bool extended;
};
constexpr unsigned RENDITION_PARAMETERS = 100;
struct rendition_table {
    look_change change[RENDITION_PARAMETERS] = {};
    constexpr rendition_table() {
        for (auto& c : change) c = {0xFFFF, 0, false};
        change[0] = {0, 0, false};
        change[38].extended = true;
        change[48].extended = true;
        const struct {
            unsigned on;
            unsigned off;
            uint16_t bit;
        } flags[] = {{1, 22, LOOK_BOLD},
                     {4, 24, LOOK_UNDERLINE},
                     {5, 25, LOOK_BLINK},
                     {7, 27, LOOK_REVERSE},
                     {8, 28, LOOK_CONCEALED}};
        for (const auto& f : flags) {
            change[f.on] = {0xFFFF, f.bit, false};
            change[f.off] = {static_cast<uint16_t>(~f.bit), 0, false};
        }
        for (unsigned colour = 0; colour < 8; ++colour) {
            change[30 + colour] = {static_cast<uint16_t>(~LOOK_FG_MASK), static_cast<uint16_t>(colour + 1), false};
            change[40 + colour] = {static_cast<uint16_t>(~LOOK_BG_MASK),
                                   static_cast<uint16_t>((colour + 1) << LOOK_BG_SHIFT), false};
        }
        change[39] = {static_cast<uint16_t>(~LOOK_FG_MASK), 0, false};
        change[49] = {static_cast<uint16_t>(~LOOK_BG_MASK), 0, false};
    }
};
constexpr rendition_table RENDITIONS;

// One parameter of a rendition applied to a look; false for an extended
// colour.
bool rendition_step(unsigned p, uint16_t* look) {
    if (p >= RENDITION_PARAMETERS) return true;
    const look_change c = RENDITIONS.change[p];
    *look = static_cast<uint16_t>((*look & c.keep) | c.set);
    return !c.extended;
}

void select_graphic_rendition(const int* v, int count) {
    uint16_t look = count == 0 ? 0 : s.look;
    for (int i = 0; i < count && rendition_step(static_cast<unsigned>(v[i]), &look); ++i) {
    }
    s.look = look;
}

void erase_display(int mode) {
    if (mode == 0) {
        blank(s.line, s.column, COLUMNS);
        for (int l = s.line + 1; l < LINES; ++l) blank(l, 0, COLUMNS);
    } else if (mode == 1) {
        for (int l = 0; l < s.line; ++l) blank(l, 0, COLUMNS);
        blank(s.line, 0, s.column + 1);
    } else {
        for (int l = 0; l < LINES; ++l) blank(l, 0, COLUMNS);
    }
    s.wrap_pending = false;
}

void erase_line(int mode) {
    if (mode == 0) {
        blank(s.line, s.column, COLUMNS);
    } else if (mode == 1) {
        blank(s.line, 0, s.column + 1);
    } else {
        blank(s.line, 0, COLUMNS);
    }
    s.wrap_pending = false;
}

// A sequence other than a rendition, with its first two parameters (0
// when absent). A count or a position of 0 counts as 1.
void act(uint8_t final_byte, int first, int second) {
    const int n = first != 0 ? first : 1;
    switch (final_byte) {
        case 's': save_cursor(); return;
        case 'u': restore_cursor(); return;
        case 'C': s.column = s.column + n < COLUMNS ? s.column + n : COLUMNS - 1; break;
        case 'D': s.column = s.column - n > 0 ? s.column - n : 0; break;
        case 'A': s.line = s.line - n > 0 ? s.line - n : 0; break;
        case 'B': s.line = s.line + n < LINES ? s.line + n : LINES - 1; break;
        case 'H':
        case 'f':
            s.line = clamp(n - 1, 0, LINES - 1);
            s.column = clamp((second != 0 ? second : 1) - 1, 0, COLUMNS - 1);
            break;
        case 'G': s.column = clamp(n - 1, 0, COLUMNS - 1); break;
        case 'd': s.line = clamp(n - 1, 0, LINES - 1); break;
        case 'K': erase_line(first); return;
        case 'J': erase_display(first); return;
        default: return;
    }
    s.wrap_pending = false;
}

void dispatch(uint8_t final_byte, const int* v, int count) {
    if (final_byte == 'm') {
        select_graphic_rendition(v, count);
        return;
    }
    act(final_byte, count > 0 ? v[0] : 0, count > 1 ? v[1] : 0);
}

void start_sequence() {
    s.parse = state::CONTROL_SEQUENCE;
    s.ignored = false;
    s.count = 0;
}

void escape(uint8_t b) {
    s.parse = state::TEXT;
    switch (b) {
        case '[': start_sequence(); return;
        case ']':
        case 'P':
        case 'X':
        case '^':
        case '_': s.parse = state::STRING; return;
        case '7': save_cursor(); return;
        case '8': restore_cursor(); return;
        case 'c': reset(); return;
        case ESC: s.parse = state::ESCAPE; return;
        default:
            if (b >= 0x20 && b <= 0x2f) s.parse = state::SKIP_ONE;
            return;
    }
}

void sequence_byte(uint8_t b) {
    if (b >= '0' && b <= '9') {
        if (s.count == 0) {
            s.count = 1;
            s.parameters[0] = 0;
        }
        int& p = s.parameters[s.count - 1];
        if (p <= MAX_PARAMETER) p = p * 10 + (b - '0');
        return;
    }
    if (b == ';' || b == ':') {
        if (s.count == 0) {
            s.count = 1;
            s.parameters[0] = 0;
        }
        if (s.count < MAX_PARAMETERS) {
            s.parameters[s.count++] = 0;
        } else {
            s.ignored = true;
        }
        return;
    }
    if (b >= 0x3c && b <= 0x3f) {
        s.ignored = true;  // "\e[?25l" and the like: the terminal's own modes
        return;
    }
    if (b >= 0x20 && b <= 0x2f) {
        s.ignored = true;
        return;
    }
    if (b >= 0x40 && b <= 0x7e) {
        s.parse = state::TEXT;
        if (!s.ignored) dispatch(b, s.parameters, s.count);
        return;
    }
    if (b == ESC) {
        s.parse = state::ESCAPE;
        return;
    }
    // Other controls inside a sequence act as they do outside it.
    control(b);
}

// The rendition of a look in one sequence, from all attributes off.
size_t rendition(uint16_t look, char* out) {
    size_t n = 0;
    out[n++] = ESC;
    out[n++] = '[';
    out[n++] = '0';
    const struct {
        uint16_t bit;
        char digit;
    } flags[] = {
        {LOOK_BOLD, '1'}, {LOOK_UNDERLINE, '4'}, {LOOK_BLINK, '5'}, {LOOK_REVERSE, '7'}, {LOOK_CONCEALED, '8'}};
    for (const auto& f : flags) {
        if (look & f.bit) {
            out[n++] = ';';
            out[n++] = f.digit;
        }
    }
    const int fg = look & LOOK_FG_MASK;
    const int bg = (look & LOOK_BG_MASK) >> LOOK_BG_SHIFT;
    if (fg != 0) {
        out[n++] = ';';
        out[n++] = '3';
        out[n++] = static_cast<char>('0' + fg - 1);
    }
    if (bg != 0) {
        out[n++] = ';';
        out[n++] = '4';
        out[n++] = static_cast<char>('0' + bg - 1);
    }
    out[n++] = 'm';
    return n;
}

// "\e[L;CH" for a 0-based position.
size_t move_to(int line, int column, char* out) {
    size_t n = 0;
    out[n++] = ESC;
    out[n++] = '[';
    auto number = [&](int v) {
        if (v >= 10) out[n++] = static_cast<char>('0' + v / 10);
        out[n++] = static_cast<char>('0' + v % 10);
    };
    number(line + 1);
    out[n++] = ';';
    number(column + 1);
    out[n++] = 'H';
    return n;
}

bool is_blank(int line, int column) {
    const uint8_t c = s.chars[cell(line, column)];
    return (c == 0 || c == ' ') && s.looks[cell(line, column)] == 0;
}

// The longest piece one cell can add: its rendition and its character.
constexpr size_t CELL_MAX = 24;

// One byte read as a terminal reads it.
void one_byte(uint8_t b) {
    switch (s.parse) {
        case state::TEXT:
            if (PRINTABLE.shown[b]) {
                put_run(&b, 1);
            } else {
                control(b);
            }
            break;
        case state::ESCAPE: escape(b); break;
        case state::CONTROL_SEQUENCE: sequence_byte(b); break;
        case state::STRING:
            if (b == '\a') s.parse = state::TEXT;
            if (b == ESC) s.parse = state::STRING_ESCAPE;
            break;
        case state::STRING_ESCAPE:
            // ESC backslash ends the string; any other ESC starts anew.
            s.parse = state::TEXT;
            if (b != '\\') {
                s.parse = state::ESCAPE;
                one_byte(b);
            }
            break;
        case state::SKIP_ONE: s.parse = state::TEXT; break;
    }
}

}  // namespace

void take(const char* data, size_t length) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
    const uint8_t* const end = p + length;
    while (p < end) {
        // Text goes on the screen a run at a time, as far as its line allows.
        if (s.parse == state::TEXT && PRINTABLE.shown[*p]) {
            const uint8_t* run = p;
            while (p < end && PRINTABLE.shown[*p]) ++p;
            put_run(run, static_cast<size_t>(p - run));
            continue;
        }
        one_byte(*p++);
    }
}

void reset() { s = shadow_state{}; }

char char_at(int line, int column) {
    const uint8_t c = s.chars[cell(line, column)];
    return c == 0 ? ' ' : static_cast<char>(c);
}

uint16_t look_at(int line, int column) { return s.looks[cell(line, column)]; }
uint16_t current_look() { return s.look; }
position cursor() { return {s.line, s.column}; }
position saved_cursor() { return {s.saved_line, s.saved_column}; }

size_t repaint(char* out, size_t capacity) {
    static constexpr char START[] = "\x1b[0m\x1b[H\x1b[2J";
    // Positions and the closing renditions: well within this.
    constexpr size_t MARGIN = 128;
    if (capacity < LINES * (COLUMNS * CELL_MAX + 16) + MARGIN) return 0;
    size_t n = 0;
    memcpy(out, START, sizeof START - 1);
    n += sizeof START - 1;
    uint16_t look = 0;
    for (int line = 0; line < LINES; ++line) {
        int last = COLUMNS - 1;
        while (last >= 0 && is_blank(line, last)) --last;
        if (last < 0) continue;
        n += move_to(line, 0, out + n);
        for (int column = 0; column <= last; ++column) {
            if (s.looks[cell(line, column)] != look) {
                look = s.looks[cell(line, column)];
                n += rendition(look, out + n);
            }
            out[n++] = char_at(line, column);
        }
    }
    n += rendition(s.saved_look, out + n);
    n += move_to(s.saved_line, s.saved_column, out + n);
    out[n++] = ESC;
    out[n++] = '[';
    out[n++] = 's';
    if (s.wrap_pending) {
        // The last column written again: the terminal waits to wrap too.
        n += move_to(s.line, COLUMNS - 1, out + n);
        n += rendition(s.looks[cell(s.line, COLUMNS - 1)], out + n);
        out[n++] = char_at(s.line, COLUMNS - 1);
    } else {
        n += move_to(s.line, s.column, out + n);
    }
    n += rendition(s.look, out + n);
    return n;
}

}  // namespace screen_shadow
