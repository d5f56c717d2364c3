#include "tovacmd/fd_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool make_pipe(int ends[2]) {
    if (pipe(ends) != 0) {
        return false;
    }
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}

bool write_all(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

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
        if (!write_all(to, buffer, length)) {
            return false;
        }
        if (end != nullptr) {
            return true;
        }
    }
}
