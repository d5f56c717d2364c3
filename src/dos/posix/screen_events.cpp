#include "screen_events.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A byte in the pipe is a request: nothing else to keep in step.
int wake_pipe[2] = {-1, -1};

void on_screen_signal(int) {
    const int saved = errno;
    const char byte = 0;
    // A full pipe already holds a wake-up; the byte is not needed then.
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

}  // namespace

namespace screen_events {

void start() {
    if (!isatty(STDOUT_FILENO) || wake_pipe[0] >= 0) return;
    if (pipe(wake_pipe) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
        return;
    }
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    struct sigaction action {};
    action.sa_handler = on_screen_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
    sigaction(SIGCONT, &action, nullptr);
}

int wake_descriptor() { return wake_pipe[0]; }

bool take_request() {
    if (wake_pipe[0] < 0) return false;
    char drain[64];
    bool was_asked = false;
    while (read(wake_pipe[0], drain, sizeof drain) > 0) was_asked = true;
    return was_asked;
}

}  // namespace screen_events
