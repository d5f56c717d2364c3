// Standard output as the DOS machine writes it: buffered, every line end
// CR LF, written out before any read, any child and the exit.
#pragma once
#include <string_view>

void out_text(std::string_view text);
void out_line(std::string_view text = {});
// Writes the buffer out; false once a write has failed (a closed pipe),
// after which further output is dropped.
bool out_flush();
// A write to standard output past this buffer failed (errno error).
void out_note_failure(int error);
// The errno of the write that failed (0 for none), after which output is
// written again: for a standard output that was put back after a
// redirection.
int out_take_failure();
