// Keys and lines from standard input. Bytes are taken from descriptor 0 one
// at a time and never ahead of need, so that keys and lines interleave
// correctly and a child started in between reads on where this left off.
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "console_output.h"
#include "dos/dos.h"
#include "host/io.h"
#include "host/line_ends.h"
#include "host/terminal_modes.h"
#include "key_sequences.h"
#include "naming/code_page.h"
#include "screen_events.h"

namespace {

// How long the bytes after ESC may take to come before ESC counts as the
// key itself. Terminals send a key's sequence in one go.
constexpr int SEQUENCE_TIMEOUT_MS = 50;
constexpr int TIMED_OUT = -2;
constexpr int WAIT_FOREVER = -1;

// Once input has ended every read reports it at once.
bool input_ended = false;
// An LF right after the CR that ended the last line belongs to that line end.
host::line_end_pairing line_ends;
// Bytes read while looking for a sequence that turned out to be keys of
// their own, to be read again first.
uint8_t held_bytes[key_sequences::MAX_LENGTH];
size_t held_count = 0;
// The scan code owed after a translated key's 0.
bool scan_pending = false;
uint8_t pending_scan = 0;

int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits until descriptor 0 has something to read (or has ended); false
// when timeout_ms passed first. A repaint asked meanwhile is made here,
// where the program waits; while the window is too small for the screen
// the keys typed are dropped, so that nothing is done that cannot be seen,
// nor later, when the screen comes back.
bool wait_readable(int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        int left = timeout_ms < 0 ? -1 : static_cast<int>(deadline - now_ms());
        if (timeout_ms >= 0 && left < 0) left = 0;
        pollfd in[2] = {{0, POLLIN, 0}, {screen_events::wake_descriptor(), POLLIN, 0}};
        int n = poll(in, 2, left);
        if (n > 0 && in[1].revents != 0) {
            if (screen_events::take_request()) console::repaint();
            continue;
        }
        if (n > 0 && !console::showing_screen()) {
            uint8_t dropped[256];
            // The end of input, or a failure, is for the read to report.
            const ssize_t got = read(0, dropped, sizeof dropped);
            if (got > 0 || (got < 0 && errno == EINTR)) continue;
            return true;
        }
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return true;  // let read report what is wrong
    }
}

int read_input_byte(int timeout_ms) {
    if (held_count > 0) {
        uint8_t b = held_bytes[0];
        for (size_t i = 1; i < held_count; ++i) held_bytes[i - 1] = held_bytes[i];
        --held_count;
        return b;
    }
    if (input_ended) return DOS_END_OF_INPUT;
    // A read for ever waits only where a repaint may be asked meanwhile.
    const bool wait = timeout_ms >= 0 || screen_events::wake_descriptor() >= 0;
    if (wait && !wait_readable(timeout_ms)) return TIMED_OUT;
    int b = host::read_byte(0);
    if (b >= 0) return b;
    // End of file, or input that can no longer be read (a terminal hung
    // up, a closed descriptor): either way nothing more comes.
    input_ended = true;
    return DOS_END_OF_INPUT;
}

int next_byte(int timeout_ms) {
    for (;;) {
        int b = read_input_byte(timeout_ms);
        if (b < 0) return b;
        if (!line_ends.passes_over(b)) return b;
    }
}

void hold(const uint8_t* bytes, size_t count) {
    // Held bytes go back in front of any still held, in their order.
    if (held_count + count > sizeof held_bytes) count = sizeof held_bytes - held_count;
    for (size_t i = held_count; i > 0; --i) held_bytes[i - 1 + count] = held_bytes[i - 1];
    for (size_t i = 0; i < count; ++i) held_bytes[i] = bytes[i];
    held_count += count;
}

// A translated key: 0 now, its scan code at the next read.
int two_codes(uint8_t scan, bool* translated) {
    scan_pending = true;
    pending_scan = scan;
    *translated = true;
    return 0;
}

// A key from the terminal: ESC and what follows it within the timeout is
// one of the known keys (0, then its scan code), Alt and a key (0, then
// the PC's Alt code), or ESC on its own, or a sequence or Alt key of no key
// we know, which is dropped so that its bytes cannot act as keys; the read
// then goes on to the next key.
int read_terminal_key(bool* translated) {
    host::terminal::enter_key_mode();
    for (;;) {
        int b = next_byte(WAIT_FOREVER);
        if (b != key_sequences::ESC) return b;
        uint8_t seq[key_sequences::MAX_LENGTH];
        seq[0] = key_sequences::ESC;
        size_t length = 1;
        bool dropped = false;
        while (!dropped) {
            int c = next_byte(SEQUENCE_TIMEOUT_MS);
            if (c < 0) {
                // Nothing more came: ESC was typed alone, or with one more
                // key ("\e[" is Alt-[). A cut-off longer sequence is dropped.
                if (length == 1) return key_sequences::ESC;
                if (length == 2) return two_codes(key_sequences::alt_scan(seq[1]), translated);
                break;
            }
            seq[length++] = static_cast<uint8_t>(c);
            key_sequences::decoded d = key_sequences::decode(seq, length);
            switch (d.kind) {
                case key_sequences::verdict::PARTIAL: break;
                case key_sequences::verdict::KEY: return two_codes(d.scan, translated);
                case key_sequences::verdict::UNKNOWN: dropped = true; break;
                case key_sequences::verdict::NOT_SEQUENCE: {
                    // A second ESC starts a key of its own.
                    if (c == key_sequences::ESC) {
                        hold(seq + 1, 1);
                        return key_sequences::ESC;
                    }
                    const uint8_t scan = key_sequences::alt_scan(static_cast<uint8_t>(c));
                    if (scan != 0) return two_codes(scan, translated);
                    dropped = true;
                    break;
                }
            }
        }
    }
}

int read_key(bool* translated) {
    console::flush_output();
    *translated = false;
    if (scan_pending) {
        scan_pending = false;
        *translated = true;
        return pending_scan;
    }
    if (!host::terminal::is_terminal()) return next_byte(WAIT_FOREVER);
    return read_terminal_key(translated);
}

constexpr int BACKSPACE = 8;
constexpr int DELETE = 127;
// The terminal's own end of input, kept at the start of a line.
constexpr int END_OF_TEXT = 4;

// The rest of a UTF-8 character typed on the terminal, after its first
// byte; a character that comes cut short is none.
int utf8_character(int first, char* bytes) {
    bytes[0] = static_cast<char>(first);
    const int more = (first & 0xE0) == 0xC0 ? 1 : (first & 0xF0) == 0xE0 ? 2 : (first & 0xF8) == 0xF0 ? 3 : 0;
    for (int i = 1; i <= more; ++i) {
        const int c = next_byte(SEQUENCE_TIMEOUT_MS);
        if (c < 0) return 0;
        bytes[i] = static_cast<char>(c);
    }
    return more + 1;
}

// The bytes of the DOS character that ends a line of DOS text.
size_t last_char_size(const char* text, size_t size) {
    size_t at = 0;
    size_t last = 0;
    while (at < size) {
        last = at + 1 < size && host_fs::is_lead_byte(static_cast<unsigned char>(text[at])) ? 2 : 1;
        at += last;
    }
    return last;
}

// A line typed on the terminal, edited as DOS's buffered input edits it:
// what is shown is what is stored. Printable characters go in and are
// echoed, Backspace takes the last one out and off the screen, Enter ends
// the line and leaves the cursor at column 1 of the next; cursor keys and
// other sequences are read whole and dropped, as is every other control
// byte. A full buffer rings the bell instead of taking more.
int read_terminal_line(char* buffer, size_t capacity) {
    size_t stored = 0;
    for (;;) {
        console::flush_output();
        bool translated = false;
        const int b = read_terminal_key(&translated);
        if (translated) {
            scan_pending = false;
            continue;
        }
        if (b == DOS_END_OF_INPUT || (b == END_OF_TEXT && stored == 0)) {
            if (b == END_OF_TEXT) input_ended = true;
            if (stored == 0) return DOS_END_OF_INPUT;
            break;
        }
        if (b == '\r' || b == '\n') {
            dos_write("\r\n", 2);
            break;
        }
        if (b == BACKSPACE || b == DELETE) {
            if (stored > 0) {
                // A double-byte character is two cells wide on the screen.
                const size_t size = last_char_size(buffer, stored);
                stored -= size;
                for (size_t i = 0; i < size; ++i) dos_write("\b \b", 3);
            }
            continue;
        }
        if (b >= 0x80 && host_fs::code_page_active()) {
            // A character typed goes in as its code-page bytes; one the
            // code page lacks cannot be stored and rings the bell.
            char typed[4];
            const int length = utf8_character(b, typed);
            std::string dos;
            if (length == 0 || !host_fs::dos_from_utf8(std::string_view(typed, static_cast<size_t>(length)), &dos) ||
                stored + dos.size() >= capacity) {
                dos_write("\a", 1);
                continue;
            }
            memcpy(buffer + stored, dos.data(), dos.size());
            stored += dos.size();
            dos_write(dos.data(), dos.size());
            continue;
        }
        if (b < ' ' || b > '~') continue;
        if (stored + 1 >= capacity) {
            dos_write("\a", 1);
            continue;
        }
        buffer[stored++] = static_cast<char>(b);
        const char c = static_cast<char>(b);
        dos_write(&c, 1);
    }
    if (capacity > 0) buffer[stored] = 0;
    return static_cast<int>(stored);
}

}  // namespace

int dos_read_key() {
    bool translated = false;
    return read_key(&translated);
}

// The translated codes of a cursor or function key are not echoed: they
// are no characters, and the terminal would show them as letters.
int dos_read_key_echo() {
    bool translated = false;
    int code = read_key(&translated);
    if (code >= 0 && !translated) {
        char c = static_cast<char>(code);
        dos_write(&c, 1);
    }
    return code;
}

int dos_read_line(char* buffer, size_t capacity) {
    // Half a key makes no sense inside a line.
    scan_pending = false;
    if (host::terminal::is_terminal()) return read_terminal_line(buffer, capacity);
    console::flush_output();
    size_t stored = 0;
    bool any = false;
    for (;;) {
        int b = next_byte(WAIT_FOREVER);
        if (b < 0) break;
        any = true;
        if (b == '\n' || b == '\r') {
            line_ends.line_ended(b);
            break;
        }
        if (stored + 1 < capacity) buffer[stored++] = static_cast<char>(b);
    }
    if (!any) return DOS_END_OF_INPUT;
    if (host_fs::code_page_active()) {
        // A line from a file or a pipe is UTF-8 too; what the code page
        // lacks is dropped, as there is no one to ring for.
        std::string dos;
        host_fs::dos_from_utf8(std::string_view(buffer, stored), &dos);
        memcpy(buffer, dos.data(), dos.size());
        stored = dos.size();
    }
    if (capacity > 0) buffer[stored] = 0;
    return static_cast<int>(stored);
}
