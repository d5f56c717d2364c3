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

// Bytes that are shown: all but the C0 controls and DEL.
struct printable_table {
    bool shown[256] = {};
    constexpr printable_table() {
        for (int b = 0x20; b < 256; ++b) shown[b] = b != 0x7f;
    }
};
constexpr printable_table PRINTABLE;

struct shadow_state {
    // 0 stands for a cell never written, shown blank.
    uint8_t chars[LINES][COLUMNS];
    uint16_t looks[LINES][COLUMNS];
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

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Erased cells keep the background colour only, as terminals erase.
void blank(int line, int from, int to) {
    const uint16_t look = s.look & LOOK_BG_MASK;
    memset(&s.chars[line][from], ' ', static_cast<size_t>(to - from));
    for (int c = from; c < to; ++c) s.looks[line][c] = look;
}

void line_feed() {
    s.wrap_pending = false;
    if (s.line < LINES - 1) {
        ++s.line;
        return;
    }
    memmove(s.chars[0], s.chars[1], sizeof s.chars - sizeof s.chars[0]);
    memmove(s.looks[0], s.looks[1], sizeof s.looks - sizeof s.looks[0]);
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
        memcpy(&s.chars[s.line][s.column], text, n);
        uint16_t* looks = &s.looks[s.line][s.column];
        for (size_t i = 0; i < n; ++i) looks[i] = s.look;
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

// One parameter of a rendition applied to a look; false for the extended
// colours (38, 48), after which the rest of the sequence is no rendition.
bool rendition_step(int p, uint16_t* look) {
    if (p >= 30 && p <= 37) {
        *look = static_cast<uint16_t>((*look & ~LOOK_FG_MASK) | (p - 29));
        return true;
    }
    switch (p) {
        case 0: *look = 0; break;
        case 1: *look |= LOOK_BOLD; break;
        case 4: *look |= LOOK_UNDERLINE; break;
        case 5: *look |= LOOK_BLINK; break;
        case 7: *look |= LOOK_REVERSE; break;
        case 8: *look |= LOOK_CONCEALED; break;
        case 22: *look &= ~LOOK_BOLD; break;
        case 24: *look &= ~LOOK_UNDERLINE; break;
        case 25: *look &= ~LOOK_BLINK; break;
        case 27: *look &= ~LOOK_REVERSE; break;
        case 28: *look &= ~LOOK_CONCEALED; break;
        case 39: *look &= ~LOOK_FG_MASK; break;
        case 49: *look &= ~LOOK_BG_MASK; break;
        case 38:
        case 48: return false;
        default:
            if (p >= 40 && p <= 47)
                *look = static_cast<uint16_t>((*look & ~LOOK_BG_MASK) | ((p - 39) << LOOK_BG_SHIFT));
            break;
    }
    return true;
}

void select_graphic_rendition(const int* v, int count) {
    uint16_t look = count == 0 ? 0 : s.look;
    for (int i = 0; i < count && rendition_step(v[i], &look); ++i) {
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
[[gnu::always_inline]] inline void act(uint8_t final_byte, int first, int second) {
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
    const uint8_t c = s.chars[line][column];
    return (c == 0 || c == ' ') && s.looks[line][column] == 0;
}

// The longest piece one cell can add: its rendition and its character.
constexpr size_t CELL_MAX = 24;

// Shown characters from p on; where they end. Data ends with a zero, and a
// run longer than the rest of the screen is stopped by a zero put in for
// the time of the copy, so one test a character ends the copy: the lines
// lie one after the other, so a run past the last column goes on at the
// start of the next line, as the terminal wraps it. What would scroll goes
// the long way.
uint8_t* text_run(uint8_t* p, const uint8_t* end) {
    const int at = s.line * COLUMNS + s.column;
    uint8_t* const stop = p + (LINES * COLUMNS - at);
    uint8_t kept = 0;
    if (stop < end) {
        kept = *stop;
        *stop = 0;
    }
    if (s.wrap_pending) {
        if (stop < end) *stop = kept;
        uint8_t* q = p + 1;
        while (q < end && PRINTABLE.shown[*q]) ++q;
        put_run(p, static_cast<size_t>(q - p));
        return q;
    }
    uint8_t* const chars = &s.chars[0][0] + at;
    uint16_t* const looks = &s.looks[0][0] + at;
    const uint16_t look = s.look;
    int n = 0;
    uint8_t c = *p;
    do {
        chars[n] = c;
        looks[n] = look;
        c = p[++n];
    } while (PRINTABLE.shown[c]);
    uint8_t* q = p + n;
    if (stop < end) {
        *stop = kept;
        if (q == stop && PRINTABLE.shown[kept]) {
            uint8_t* rest = q + 1;
            while (rest < end && PRINTABLE.shown[*rest]) ++rest;
            s.line = LINES - 1;
            s.column = COLUMNS - 1;
            s.wrap_pending = true;
            put_run(q, static_cast<size_t>(rest - q));
            return rest;
        }
    }
    const int next = at + n;
    s.line = next / COLUMNS;
    s.column = next % COLUMNS;
    if (s.column == 0) {
        // The last column was written: the cursor waits there to wrap.
        --s.line;
        s.column = COLUMNS - 1;
        s.wrap_pending = true;
    }
    return q;
}

bool is_digit(uint8_t b) { return static_cast<uint8_t>(b - '0') < 10; }

// A plain number of at most four digits at q; nullptr when longer.
[[gnu::always_inline]] inline uint8_t* quick_number(uint8_t* q, int* value) {
    const uint8_t* const start = q;
    int v = 0;
    while (is_digit(*q)) v = v * 10 + (*q++ - '0');
    if (q - start > 4) return nullptr;
    *value = v;
    return q;
}

// A whole control sequence from its parameters at q ("\e[" before it)
// with at most two plain numbers, read in one go: where it ends, or
// nullptr when it is cut off here (the closing zero stops it) or holds
// more, for the byte-by-byte reading to take.
[[gnu::always_inline]] inline uint8_t* whole_sequence(uint8_t* q) {
    int first = 0;
    int second = 0;
    int count = 0;
    if (is_digit(*q)) {
        q = quick_number(q, &first);
        if (q == nullptr) return nullptr;
        count = 1;
    }
    if (*q == ';') {
        q = quick_number(q + 1, &second);
        if (q == nullptr) return nullptr;
        count = 2;
    }
    const uint8_t final_byte = *q;
    if (final_byte < 0x40 || final_byte > 0x7e) return nullptr;
    if (final_byte == 'm') {
        uint16_t look = count == 0 ? 0 : s.look;
        if (count > 0 && rendition_step(first, &look) && count > 1) rendition_step(second, &look);
        s.look = look;
    } else {
        act(final_byte, first, second);
    }
    return q + 1;
}

// One byte through the reading a byte at a time; gives the next.
uint8_t* one_byte(uint8_t* p) {
    const uint8_t b = *p;
    switch (s.parse) {
        case state::TEXT:
            if (PRINTABLE.shown[b]) {
                put_run(p, 1);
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
                return p;
            }
            break;
        case state::SKIP_ONE: s.parse = state::TEXT; break;
    }
    return p + 1;
}

}  // namespace

void take(char* data, size_t length) {
    uint8_t* p = reinterpret_cast<uint8_t*>(data);
    const uint8_t* const end = p + length;
    // A sequence cut off at the end of the last call goes on here.
    while (p < end && s.parse != state::TEXT) p = one_byte(p);
    while (p < end) {
        if (PRINTABLE.shown[*p]) {
            p = text_run(p, end);
            continue;
        }
        if (*p == ESC && p[1] == '[') {
            // Half the sequences of a cell's draw carry no parameter.
            switch (p[2]) {
                case 's':
                    save_cursor();
                    p += 3;
                    continue;
                case 'u':
                    restore_cursor();
                    p += 3;
                    continue;
                case 'H':
                    s.line = 0;
                    s.column = 0;
                    s.wrap_pending = false;
                    p += 3;
                    continue;
                default: break;
            }
            uint8_t* after = whole_sequence(p + 2);
            if (after != nullptr) {
                p = after;
                continue;
            }
        }
        p = one_byte(p);
        while (p < end && s.parse != state::TEXT) p = one_byte(p);
    }
}

void reset() { s = shadow_state{}; }

char char_at(int line, int column) {
    const uint8_t c = s.chars[line][column];
    return c == 0 ? ' ' : static_cast<char>(c);
}

uint16_t look_at(int line, int column) { return s.looks[line][column]; }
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
            if (s.looks[line][column] != look) {
                look = s.looks[line][column];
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
        n += rendition(s.looks[s.line][COLUMNS - 1], out + n);
        out[n++] = char_at(s.line, COLUMNS - 1);
    } else {
        n += move_to(s.line, s.column, out + n);
    }
    n += rendition(s.look, out + n);
    return n;
}

}  // namespace screen_shadow
