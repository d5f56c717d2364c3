#include "tovacmd/fd_io.h"

#include "host/io.h"

#include <cerrno>
#include <unistd.h>

bool pour(int from, int to, bool* read_failed) {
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
        if (!host::write_all(to, buffer, static_cast<size_t>(n))) {
            return false;
        }
    }
}
