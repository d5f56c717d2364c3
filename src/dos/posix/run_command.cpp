// Runs a command line through the interpreter named by COMSPEC, as DOS's
// EXEC does: the program itself with "/c" and the text, never a host shell.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "console_output.h"
#include "dos/dos.h"
#include "dos_errors.h"
#include "host/process.h"
#include "host/terminal_modes.h"
#include "host_fs/child_environment.h"
#include "naming/code_page.h"

namespace {

// DOS's command tail holds 127 bytes: " /c ", the text, and the CR.
constexpr size_t MAX_COMMAND_LENGTH = 123;
// Nothing was started; as a status it cannot be mistaken for a child's
// exit code with no signal.
constexpr uint16_t NOT_STARTED = 0xFFFF;

int interpreter_missing = 0;
int run_error = 0;

// The child's status as DOS's exit word: the code in the low byte, the way
// it ended (here the signal) in the high byte.
uint16_t exit_word(int status) {
    const host::child_end end = host::end_of(status);
    if (end.how == host::child_end::exited) return static_cast<uint16_t>(end.number & 0xFF);
    if (end.how == host::child_end::killed) return static_cast<uint16_t>((end.number & 0xFF) << 8);
    return NOT_STARTED;
}

}  // namespace

uint16_t dos_run_command(const char* text) {
    interpreter_missing = 0;
    run_error = 0;
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    if (length > MAX_COMMAND_LENGTH) return NOT_STARTED;
    std::string command(text, length);

    const char* comspec = getenv("COMSPEC");
    if (comspec == nullptr || comspec[0] == 0) {
        interpreter_missing = 1;
        return NOT_STARTED;
    }
    // The interpreter is a host program: it reads the text in UTF-8.
    std::vector<std::string> argv = {comspec, "/c", host_fs::utf8_from_dos(command)};

    // The child gets the screen as it stands and the terminal as it was.
    console::flush_output();
    host::terminal::restore();
    // The child may change the modes from its start on, so a signal that
    // ends the program meanwhile must set the start modes in full.
    host::terminal::forget_modes();

    // Ctrl-C while the child runs is the child's, as on DOS.
    host::child_process child(argv, host_fs::child_environment(), host::spawn_options());
    if (!child.forked()) {
        run_error = dos_error_of(child.start_error(), 0);
        return NOT_STARTED;
    }
    int status = 0;
    const bool waited = child.wait(&status);
    host::terminal::forget_modes();

    if (child.exec_error() != 0) {
        interpreter_missing = child.exec_error() == ENOENT || child.exec_error() == ENOTDIR;
        if (!interpreter_missing) run_error = dos_error_of(child.exec_error(), 0);
        return NOT_STARTED;
    }
    if (!waited) return NOT_STARTED;
    return exit_word(status);
}

int dos_interpreter_missing() { return interpreter_missing; }

int dos_run_error() { return run_error; }
