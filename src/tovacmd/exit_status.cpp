#include "tovacmd/exit_status.h"

#include "tovacmd/output.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int status_from_wait(int wait_status) {
    if (WIFSIGNALED(wait_status)) {
        return KILLED_BY_SIGNAL | WTERMSIG(wait_status);
    }
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 1;
}

}  // namespace

int wait_ignoring_breaks(const std::vector<pid_t>& children) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_int;
    struct sigaction old_quit;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int status = 1;
    for (pid_t child : children) {
        int wait_status = 0;
        while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
        }
        status = status_from_wait(wait_status);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

void exit_with(int status) {
    // Output that could not be written is a command that did not succeed.
    if (!out_flush() && status == 0) {
        status = 1;
    }
    if ((status & KILLED_BY_SIGNAL) != 0) {
        const int sig = status & 0xFF;
        const struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // the program's crash, not ours: no core of the interpreter
        signal(sig, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(sig);
        _exit(128 + sig);
    }
    std::exit(status);
}
