#include "commands/failure.h"

#include "base/text.h"
#include "dos/dos.h"

void report_failure(const char* failure) {
    put_line(failure);
    if (dos_interpreter_missing()) put_line("Can't find COMMAND.COM");
}
