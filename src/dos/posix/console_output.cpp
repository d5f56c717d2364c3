#include "console_output.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "dos/dos.h"
#include "host/io.h"
#include "host/output_buffer.h"
#include "host/terminal_modes.h"
#include "host/terminal_text.h"
#include "naming/code_page.h"
#include "screen_shadow.h"
#include "screen_size.h"

namespace {

char output_bytes[console::OUTPUT_CAPACITY];
host::output_buffer output = {output_bytes, sizeof output_bytes, 0, console::flush_output};
// Standard output is a terminal: the one the screen is painted on again.
bool output_is_terminal = false;
// The window is too small for the screen: what is drawn goes to the shadow
// only, until the window is large enough to show it again.
bool window_too_small = false;

// A terminal shows the screen in its alternate screen, so that the shell's
// own lines come back when the program ends or stops. It is entered with
// the first screen clear: what is written before one (the usage text) stays
// on the shell's screen.
constexpr char ENTER_ALTERNATE[] = "\x1b[?1049h";
enum : int { ALTERNATE_NEVER = 0, ALTERNATE_IN = 1, ALTERNATE_LEFT = 2 };
// Read and changed by the signal handlers too.
volatile sig_atomic_t alternate_state = ALTERNATE_NEVER;

// A reader that has gone away leaves nothing to show: the program ends
// quietly, as a closed pipe ends any filter, with the terminal restored.
[[noreturn]] void end_on_closed_output() {
    host::terminal::restore();
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    _exit(1);
}

void send_or_end(const char* data, size_t length) {
    if (host::write_all(1, data, length) || errno != EPIPE) {
        // Any other failure (no space, a dead terminal): the bytes cannot
        // be shown, and retrying would never end.
        return;
    }
    end_on_closed_output();
}

// The console shows code-page bytes as the characters they stand for: the
// terminal is sent UTF-8, at most three bytes for each, while the shadow
// holds the bytes as DOS's screen would.
host_fs::console_decoder shown_characters = {host::character_columns};
char utf8_buffer[3 * console::OUTPUT_CAPACITY + 3];

void send_shown(const char* data, size_t length) {
    if (!host_fs::code_page_active()) {
        send_or_end(data, length);
        return;
    }
    // Pieces, so that any buffer fits the one for the UTF-8 form.
    while (length > 0) {
        const size_t piece = length < console::OUTPUT_CAPACITY ? length : console::OUTPUT_CAPACITY;
        send_or_end(utf8_buffer, shown_characters.decode(data, piece, utf8_buffer));
        data += piece;
        length -= piece;
    }
}

// The screen clear leaves the cursor at line 1, column 1 on DOS's console;
// terminals that follow ECMA-48 leave it where it was. The layout counts on
// the DOS behaviour, so every clear is followed by a move home. The clears
// are found when the buffer goes out, once per write rather than in each of
// the few dozen pieces a key answer is made of.
constexpr char CLEAR_SEQUENCE[] = "\x1b[2J";
constexpr size_t CLEAR_LENGTH = sizeof CLEAR_SEQUENCE - 1;
constexpr size_t KEPT = CLEAR_LENGTH - 1;
constexpr char HOME_SEQUENCE[] = "\x1b[H";
constexpr size_t HOME_LENGTH = sizeof HOME_SEQUENCE - 1;
// The last bytes of the earlier writes, oldest first, so that a clear split
// between two of them is still seen.
char kept_bytes[KEPT] = {};
// The buffer with a move home after each clear; only the part used is ever
// touched.
char homed_buffer[console::OUTPUT_CAPACITY + (console::OUTPUT_CAPACITY + KEPT) / CLEAR_LENGTH * HOME_LENGTH];

// Whether data[end] closes a clear; bytes before data are the kept ones.
bool closes_clear(const char* data, size_t end) {
    for (size_t k = 1; k <= KEPT; ++k) {
        char c = end >= k ? data[end - k] : kept_bytes[KEPT - (k - end)];
        if (c != CLEAR_SEQUENCE[KEPT - k]) return false;
    }
    return true;
}

void keep_last_bytes(const char* data, size_t length) {
    if (length >= KEPT) {
        memcpy(kept_bytes, data + length - KEPT, KEPT);
        return;
    }
    memmove(kept_bytes, kept_bytes + length, KEPT - length);
    memcpy(kept_bytes + KEPT - length, data, length);
}

// The bytes to write for data: data itself when it holds no clear.
char* with_home_after_clears(char* data, size_t* length) {
    size_t done = 0;
    size_t out = 0;
    for (size_t from = 0; from < *length;) {
        const void* hit = memchr(data + from, CLEAR_SEQUENCE[KEPT], *length - from);
        if (hit == nullptr) break;
        const size_t end = static_cast<size_t>(static_cast<const char*>(hit) - data);
        from = end + 1;
        if (!closes_clear(data, end)) continue;
        memcpy(homed_buffer + out, data + done, from - done);
        out += from - done;
        memcpy(homed_buffer + out, HOME_SEQUENCE, HOME_LENGTH);
        out += HOME_LENGTH;
        done = from;
    }
    keep_last_bytes(data, *length);
    if (done == 0) return data;
    memcpy(homed_buffer + out, data + done, *length - done);
    *length = out + *length - done;
    return homed_buffer;
}

// The line shown instead of the screen while the window is too small: the
// longest of its wordings that the window shows whole on one line, without
// its last column, so that it never wraps.
void ask_for_larger_window(int columns) {
    static constexpr char START[] = "\x1b[0m\x1b[H\x1b[2J";
    static_assert(MIN_COLUMNS == 79 && MIN_LINES == 23, "the wordings name the size");
    static constexpr const char* WORDINGS[] = {
        "Please make the window at least 79 columns wide and 23 lines high",
        "Please make the window at least 79x23",
        "Make the window at least 79x23",
        "Need a 79x23 window",
        "Need 79x23",
        "79x23",
    };
    const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 1;
    const char* text = WORDINGS[0];
    for (const char* wording : WORDINGS) {
        text = wording;
        if (strlen(wording) <= room) break;
    }
    size_t length = strlen(text);
    if (length > room) length = room;
    char out[sizeof START + 80];
    memcpy(out, START, sizeof START - 1);
    memcpy(out + sizeof START - 1, text, length);
    send_or_end(out, sizeof START - 1 + length);
}

}  // namespace

namespace console {

void start() { output_is_terminal = isatty(STDOUT_FILENO) != 0; }

void flush_output() {
    if (output.used == 0) return;
    size_t length = output.used;
    output.used = 0;
    char* data = with_home_after_clears(output_bytes, &length);
    const bool clears = data != output_bytes;
    if (clears && output_is_terminal && alternate_state == ALTERNATE_NEVER) {
        send_or_end(ENTER_ALTERNATE, sizeof ENTER_ALTERNATE - 1);
        alternate_state = ALTERNATE_IN;
    }
    // Only a terminal is ever painted again.
    if (output_is_terminal) screen_shadow::take(data, length);
    if (!window_too_small) send_shown(data, length);
}

void repaint() {
    flush_output();
    if (!output_is_terminal) return;
    int lines = 0;
    int columns = 0;
    window_too_small = window_size(&lines, &columns) && size_too_small(lines, columns);
    if (window_too_small) {
        ask_for_larger_window(columns);
        return;
    }
    static char painted[screen_shadow::REPAINT_CAPACITY];
    send_shown(painted, screen_shadow::repaint(painted, sizeof painted));
}

bool showing_screen() { return !window_too_small; }

void leave_alternate_screen() {
    if (alternate_state != ALTERNATE_IN) return;
    static constexpr char LEAVE[] = "\x1b[?1049l";
    host::write_all(1, LEAVE, sizeof LEAVE - 1);
    alternate_state = ALTERNATE_LEFT;
}

void take_alternate_screen_back() {
    if (alternate_state != ALTERNATE_LEFT) return;
    host::write_all(1, ENTER_ALTERNATE, sizeof ENTER_ALTERNATE - 1);
    alternate_state = ALTERNATE_IN;
}

void leave_screen() {
    if (!output_is_terminal) return;
    // Below the status line, or on a new line when the dialogue has gone
    // further down already.
    static constexpr char BELOW_STATUS[] = "\x1b[0m\x1b[24;1H";
    static constexpr char NEXT_LINE[] = "\x1b[0m\r\n";
    if (screen_shadow::cursor().line < 23) {
        host::write_all(1, BELOW_STATUS, sizeof BELOW_STATUS - 1);
    } else {
        host::write_all(1, NEXT_LINE, sizeof NEXT_LINE - 1);
    }
    // On a terminal that keeps an alternate screen the shell's own comes
    // back as it was, its cursor with it; the move above serves the others.
    leave_alternate_screen();
}

}  // namespace console

void dos_write(const char* data, size_t length) { host::buffer_output(&output, data, length); }
