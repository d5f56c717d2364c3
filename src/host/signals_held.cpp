#include "host/signals_held.h"

#include <csignal>
#include <initializer_list>

namespace host {

signals_held::signals_held() {
    sigset_t set;
    sigfillset(&set);
    // A fault of the process's own is never held: it would only hang it.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
        sigdelset(&set, sig);
    }
    sigprocmask(SIG_BLOCK, &set, &old_);
}

signals_held::~signals_held() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace host
