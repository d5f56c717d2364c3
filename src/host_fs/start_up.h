// Start-up: what both host programs check before they do anything, and the
// one way they refuse a set-up they cannot run in.
#pragma once
#include <string>

namespace host_fs {

// Ends the program before it has done anything: one line on standard
// error, "PROGRAM: WHY", then the status (tova 2, tovacmd 1). The host
// names and paths WHY quotes are shown as the screen shows them, each
// control byte as "?", so that a folder's name cannot retitle or clear
// the terminal.
[[noreturn]] void refuse_to_start(const char* program, int status, const std::string& why);

// The start both programs make, in this order: the current directory
// within a path's reach, the code page TOVA_CODEPAGE names, the drives of
// TOVA_DRIVES (with the current directories and pins a parent handed on),
// and a drive that holds the working directory. Returns once all hold;
// otherwise refuses to start with the first that does not.
void start_on_host(const char* program, int refusal_status);

}  // namespace host_fs
