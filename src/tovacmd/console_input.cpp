#include "tovacmd/console_input.h"

#include <unistd.h>

#include "host/io.h"
#include "host/line_ends.h"
#include "host/terminal_modes.h"
#include "tovacmd/output.h"

namespace {

// A CR LF pair from a file or pipe ends one line, not two.
host::line_end_pairing line_ends;

int read_byte() {
    for (;;) {
        const int byte = host::read_byte(STDIN_FILENO);
        if (!line_ends.passes_over(byte)) return byte;
    }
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
    line_ends.line_ended(c);
    return true;
}

int read_one_key() {
    out_flush();
    if (!stdin_is_terminal()) {
        return read_byte();
    }
    return host::terminal::read_key();
}
