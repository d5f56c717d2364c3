#include "host/terminal_modes.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "host/io.h"
#include "host/process.h"
#include "host/terminal_modes_for_tests.h"

namespace {

// MODE_UNKNOWN: a child may have left the terminal in any modes.
enum : int { MODE_UNKNOWN = -1, MODE_START = 0, MODE_KEYS = 1 };

bool input_is_terminal = false;
termios start_modes;
termios key_modes;
volatile sig_atomic_t current_mode = MODE_START;
void (*ending_hook)(int sig) = nullptr;
bool handlers_installed = false;
void (*stop_hook)() = nullptr;
void (*continue_hook)() = nullptr;

// The signals that end the program, each restoring the terminal first.
const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr size_t ENDING_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

// The signals whose handlers read current_mode.
sigset_t mode_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ENDING_SIGNALS) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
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
    if (host::terminal::mode_change_seam) host::terminal::mode_change_seam();
    current_mode = mode;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = saved;
}

// The modes the terminal has now become the ones to come back to, and the
// key modes are made from them. The handlers are held off, as
// they read the modes.
void note_modes() {
    sigset_t held = mode_signals(), previous;
    sigprocmask(SIG_BLOCK, &held, &previous);
    input_is_terminal = isatty(0) && tcgetattr(0, &start_modes) == 0;
    current_mode = MODE_START;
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
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void on_fatal_signal(int sig) {
    // The command it runs ends first, so that nothing of it is written
    // after the program has left its screen.
    host::end_running_children(sig);
    host::terminal::restore();
    if (ending_hook) ending_hook(sig);
    // The handler was installed with SA_RESETHAND: the signal, pending
    // until this returns, now takes its default action.
    raise(sig);
}

// Installs handler for sig and gives back the action it replaces.
struct sigaction install(int sig, void (*handler)(int), int flags) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    // A signal the invoker chose to ignore (nohup, a background job) stays
    // ignored, for this program and for its children.
    if (current.sa_handler == SIG_IGN) return current;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    return current;
}

// A stop hands the shell its terminal back in the modes it knows; the
// continue takes the program's own again.
void on_stop(int sig) {
    int saved = errno;
    int mode = current_mode;
    host::terminal::restore();
    if (stop_hook) stop_hook();
    signal(sig, SIG_DFL);
    raise(sig);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Stopped here until SIGCONT.
    install(sig, on_stop, SA_RESTART);
    if (continue_hook) continue_hook();
    if (mode == MODE_KEYS) set_modes(key_modes, MODE_KEYS);
    errno = saved;
}

// The actions replaced by the handlers, ending signals first, then SIGTSTP.
struct replaced_actions {
    struct sigaction actions[ENDING_COUNT + 1];
};

replaced_actions install_handlers() {
    replaced_actions replaced;
    for (size_t i = 0; i < ENDING_COUNT; ++i)
        replaced.actions[i] = install(ENDING_SIGNALS[i], on_fatal_signal, SA_RESETHAND);
    replaced.actions[ENDING_COUNT] = install(SIGTSTP, on_stop, SA_RESTART);
    return replaced;
}

void put_back(const replaced_actions& replaced) {
    for (size_t i = 0; i < ENDING_COUNT; ++i) sigaction(ENDING_SIGNALS[i], &replaced.actions[i], nullptr);
    sigaction(SIGTSTP, &replaced.actions[ENDING_COUNT], nullptr);
}

}  // namespace

namespace host::terminal {

void (*mode_change_seam)() = nullptr;

void start(void (*before_ending)(int sig)) {
    ending_hook = before_ending;
    note_modes();
    install_handlers();
    handlers_installed = true;
}

bool is_terminal() { return input_is_terminal; }

void around_stops(void (*before_stop)(), void (*after_continue)()) {
    stop_hook = before_stop;
    continue_hook = after_continue;
}

void enter_key_mode() { set_modes(key_modes, MODE_KEYS); }

void restore() { set_modes(start_modes, MODE_START); }

void forget_modes() { current_mode = MODE_UNKNOWN; }

int read_key() {
    const bool for_this_read = !handlers_installed;
    replaced_actions replaced{};
    if (for_this_read) replaced = install_handlers();
    note_modes();
    enter_key_mode();
    const int key = host::read_byte(0);
    restore();
    if (for_this_read) put_back(replaced);
    return key;
}

}  // namespace host::terminal
