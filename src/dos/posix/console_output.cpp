#include "console_output.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "dos/dos.h"
#include "terminal.h"

namespace {

char output_buffer[console::OUTPUT_CAPACITY];
size_t output_length = 0;

// A reader that has gone away leaves nothing to show: the program ends
// quietly, as a closed pipe ends any filter, with the terminal restored.
[[noreturn]] void end_on_closed_output() {
    terminal::restore();
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    _exit(1);
}

void write_all(const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = write(1, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard output was left non-blocking by someone else: wait
            // until it takes more rather than spinning or losing bytes.
            pollfd out{1, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
        if (n < 0 && errno == EPIPE) end_on_closed_output();
        // Any other failure (no space, a dead terminal): the bytes cannot
        // be shown, and retrying would never end.
        return;
    }
}

}  // namespace

namespace console {

void flush_output() {
    if (output_length == 0) return;
    size_t length = output_length;
    output_length = 0;
    write_all(output_buffer, length);
}

}  // namespace console

namespace {

// Appends to the buffer, writing it out whenever it fills.
void append_output(const char* data, size_t length) {
    while (length > 0) {
        if (output_length == sizeof output_buffer) console::flush_output();
        size_t room = sizeof output_buffer - output_length;
        size_t part = length < room ? length : room;
        memcpy(output_buffer + output_length, data, part);
        output_length += part;
        data += part;
        length -= part;
    }
}

// The screen clear leaves the cursor at line 1, column 1 on DOS's console;
// terminals that follow ECMA-48 leave it where it was. The layout counts on
// the DOS behaviour, so every clear is followed by a move home.
constexpr char CLEAR_SEQUENCE[] = "\x1b[2J";
constexpr size_t CLEAR_LENGTH = sizeof CLEAR_SEQUENCE - 1;
size_t clear_matched = 0;  // bytes of the clear seen at the end of the output

// The offset just past the first whole clear in data, or length when none
// ends there; a clear may be split across calls.
size_t end_of_clear(const char* data, size_t length, bool* found) {
    *found = false;
    size_t i = 0;
    while (i < length) {
        if (clear_matched == 0) {
            const void* esc = memchr(data + i, CLEAR_SEQUENCE[0], length - i);
            if (esc == nullptr) return length;
            i = static_cast<size_t>(static_cast<const char*>(esc) - data) + 1;
            clear_matched = 1;
            continue;
        }
        if (data[i] == CLEAR_SEQUENCE[clear_matched]) {
            ++i;
            if (++clear_matched == CLEAR_LENGTH) {
                clear_matched = 0;
                *found = true;
                return i;
            }
        } else {
            clear_matched = 0;
        }
    }
    return length;
}

}  // namespace

void dos_write(const char* data, size_t length) {
    while (length > 0) {
        bool found = false;
        const size_t part = end_of_clear(data, length, &found);
        append_output(data, part);
        if (found) append_output("\x1b[H", 3);
        data += part;
        length -= part;
    }
}
