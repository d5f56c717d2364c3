#include "tovacmd/console_input.h"

#include "host/io.h"
#include "host/terminal_modes.h"
#include "tovacmd/output.h"

#include <unistd.h>

namespace {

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
    if (!stdin_is_terminal()) {
        return read_byte();
    }
    return host::terminal::read_key();
}
