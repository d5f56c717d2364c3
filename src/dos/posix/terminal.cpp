#include "terminal.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "console_output.h"

namespace {

// MODE_UNKNOWN: a child may have left the terminal in any modes.
enum : int { MODE_UNKNOWN = -1, MODE_START = 0, MODE_KEYS = 1 };

bool input_is_terminal = false;
termios start_modes;
termios key_modes;
volatile sig_atomic_t current_mode = MODE_START;

// The signals whose handlers read current_mode.
sigset_t mode_signals() {
    sigset_t set;
    sigemptyset(&set);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP};
    for (int sig : signals) sigaddset(&set, sig);
    return set;
}

// The record and the terminal change together: the handlers that read the
// record are held off from the change of the modes until the record says
// what the terminal has, so none of them can skip a restore it needs.
void set_modes(const termios& modes, int mode) {
    if (!input_is_terminal || current_mode == mode) return;
    int saved = errno;
    sigset_t held = mode_signals(), previous;
    sigprocmask(SIG_BLOCK, &held, &previous);
    while (tcsetattr(0, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
    if (terminal::mode_change_seam) terminal::mode_change_seam();
    current_mode = mode;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = saved;
}

void on_fatal_signal(int sig) {
    terminal::restore();
    if (sig == SIGINT || sig == SIGQUIT || sig == SIGTERM) console::leave_screen();
    // The handler was installed with SA_RESETHAND: the signal, pending
    // until this returns, now takes its default action.
    raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    // A signal the invoker chose to ignore (nohup, a background job) stays
    // ignored, for this program and for its children.
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// A stop hands the shell its terminal back in the modes it knows; the
// continue takes the program's own again.
void on_stop(int sig) {
    int saved = errno;
    int mode = current_mode;
    terminal::restore();
    signal(sig, SIG_DFL);
    raise(sig);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Stopped here until SIGCONT.
    install(sig, on_stop, SA_RESTART);
    if (mode == MODE_KEYS) set_modes(key_modes, MODE_KEYS);
    errno = saved;
}

}  // namespace

namespace terminal {

void (*mode_change_seam)() = nullptr;

void start() {
    input_is_terminal = isatty(0) && tcgetattr(0, &start_modes) == 0;
    if (input_is_terminal) {
        key_modes = start_modes;
        key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        key_modes.c_lflag |= ISIG;
        // Enter arrives as CR (13), as on the PC keyboard; Ctrl-S and Ctrl-Q
        // are keys rather than a frozen screen; bytes keep all eight bits.
        key_modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
        key_modes.c_cc[VMIN] = 1;
        key_modes.c_cc[VTIME] = 0;
    }
    install(SIGINT, on_fatal_signal, SA_RESETHAND);
    install(SIGTERM, on_fatal_signal, SA_RESETHAND);
    install(SIGHUP, on_fatal_signal, SA_RESETHAND);
    install(SIGQUIT, on_fatal_signal, SA_RESETHAND);
    install(SIGPIPE, on_fatal_signal, SA_RESETHAND);
    install(SIGTSTP, on_stop, SA_RESTART);
}

bool is_terminal() { return input_is_terminal; }

void enter_key_mode() { set_modes(key_modes, MODE_KEYS); }

void restore() { set_modes(start_modes, MODE_START); }

void forget_modes() { current_mode = MODE_UNKNOWN; }

}  // namespace terminal
