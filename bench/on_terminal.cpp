// Runs a program on a fresh pseudo-terminal of 80x25, types the keys given
// once and reads (and drops) everything it writes until it ends: a full-
// screen program's start, first screen and quit, timed from outside
// without a terminal emulator in the way.
//   on_terminal KEYS PROGRAM [ARGUMENTS...]
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        static const char usage[] = "usage: on_terminal KEYS PROGRAM [ARGUMENTS...]\n";
        (void)!write(STDERR_FILENO, usage, sizeof usage - 1);
        return 2;
    }
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        return 125;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    const size_t length = strlen(argv[1]);
    if (write(master, argv[1], length) != static_cast<ssize_t>(length)) {
        return 125;
    }
    // The master reads EIO once the program and all that share its
    // terminal have gone.
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
