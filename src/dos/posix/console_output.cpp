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

void dos_write(const char* data, size_t length) {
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
