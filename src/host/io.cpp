#include "host/io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace host {
namespace {

// A descriptor left non-blocking is waited on rather than spun on or
// taken for one that failed.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void wait_for(int fd, short events) {
    pollfd one{fd, events, 0};
    poll(&one, 1, -1);
}

}  // namespace

bool write_all(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && would_block(errno)) {
            wait_for(fd, POLLOUT);
            continue;
        }
        if (n == 0) errno = EIO;
        return false;
    }
    return true;
}

int read_byte(int fd) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(fd, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && would_block(errno)) {
            wait_for(fd, POLLIN);
            continue;
        }
        return -1;
    }
}

bool make_pipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0; }

void open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        // The lowest free descriptor is this one, as those below are open.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

}  // namespace host
