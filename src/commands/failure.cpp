#include "commands/failure.h"

#include "base/text.h"
#include "dos/dos.h"
#include "dos_vocabulary/dos_errors.h"
#include "screen/color.h"

void report_failure(const char* failure) {
    put_line(failure);
    if (dos_interpreter_missing()) {
        put_line("Can't find COMMAND.COM");
        return;
    }
    // A command that could not be started says why.
    const char* why = dos_error_text(dos_run_error());
    if (why != nullptr) put_line(why);
}

void report_file_failure(int dos_error, const char* name) {
    set_color(1, 0);
    put_raw(dos_error_text(dos_error));
    put_raw(" - ");
    put_line(name);
}
