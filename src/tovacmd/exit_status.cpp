#include "tovacmd/exit_status.h"

#include "tovacmd/output.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int status_from_wait(int wait_status) {
    if (WIFSIGNALED(wait_status)) {
        return KILLED_BY_SIGNAL | WTERMSIG(wait_status);
    }
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 1;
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
