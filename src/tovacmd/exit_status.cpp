#include "tovacmd/exit_status.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "host/process.h"
#include "tovacmd/output.h"

namespace {

int status_from_wait(int wait_status) {
    const host::child_end end = host::end_of(wait_status);
    if (end.how == host::child_end::killed) {
        return KILLED_BY_SIGNAL | end.number;
    }
    return end.how == host::child_end::exited ? end.number : 1;
}

}  // namespace

int wait_ignoring_breaks(const std::vector<pid_t>& children) {
    const host::breaks_ignored deaf;
    int status = 1;
    for (pid_t child : children) {
        int wait_status = 0;
        host::wait_for(child, &wait_status);
        host::child_ended(child);
        status = status_from_wait(wait_status);
    }
    return status;
}

int status_of(host::child_process* child) {
    int wait_status = 0;
    child->wait(&wait_status);
    return status_from_wait(wait_status);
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
