#include "tovacmd/console_input.h"

#include "host/io.h"
#include "tovacmd/output.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

// Restored by the signal handler when a break ends the program during a key read.
struct termios saved_modes;
volatile sig_atomic_t modes_saved = 0;

const int RESTORE_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restore_and_die(int sig) {
    if (modes_saved) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// A byte read after a CR that turned out not to be its LF.
int held_byte = -1;

int read_byte() {
    if (held_byte >= 0) {
        const int byte = held_byte;
        held_byte = -1;
        return byte;
    }
    return host::read_byte(STDIN_FILENO);
}

}  // namespace

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }

bool read_answer_line(std::string* line) {
    out_flush();
    line->clear();
    int c = read_byte();
    if (c < 0) {
        return false;
    }
    while (c >= 0 && c != '\n' && c != '\r') {
        *line += static_cast<char>(c);
        c = read_byte();
    }
    // A CR LF pair from a file or pipe ends one line, not two. A terminal
    // is not read ahead: it would wait for the next line.
    if (c == '\r' && !stdin_is_terminal()) {
        const int next = read_byte();
        if (next != '\n') {
            held_byte = next;
        }
    }
    return true;
}

int read_one_key() {
    out_flush();
    if (!stdin_is_terminal() || tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
        return read_byte();
    }
    struct sigaction handler = {};
    handler.sa_handler = restore_and_die;
    struct sigaction previous[sizeof RESTORE_SIGNALS / sizeof RESTORE_SIGNALS[0]];
    for (size_t i = 0; i < sizeof RESTORE_SIGNALS / sizeof RESTORE_SIGNALS[0]; ++i) {
        sigaction(RESTORE_SIGNALS[i], &handler, &previous[i]);
    }
    modes_saved = 1;
    struct termios raw = saved_modes;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl-C still breaks
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    const int key = read_byte();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    modes_saved = 0;
    for (size_t i = 0; i < sizeof RESTORE_SIGNALS / sizeof RESTORE_SIGNALS[0]; ++i) {
        sigaction(RESTORE_SIGNALS[i], &previous[i], nullptr);
    }
    return key;
}
