#include "tovacmd/fd_io.h"

#include "host/io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool pour(int from, int to, bool* read_failed, int stop) {
    static char buffer[1 << 16];
    *read_failed = false;
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *read_failed = true;
            return false;
        }
        if (n == 0) {
            return true;
        }
        size_t length = static_cast<size_t>(n);
        const void* end = stop < 0 ? nullptr : std::memchr(buffer, stop, length);
        if (end != nullptr) {
            length = static_cast<size_t>(static_cast<const char*>(end) - buffer);
        }
        if (!host::write_all(to, buffer, length)) {
            return false;
        }
        if (end != nullptr) {
            return true;
        }
    }
}
