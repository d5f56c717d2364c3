// The terminal on standard input: the modes found at start, raw mode for
// key and line reads (the console edits lines itself), and the restore
// that every way out of the program passes through.
#pragma once

namespace terminal {

// Notes whether standard input is a terminal and its modes, and installs
// the handlers that restore them on SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// SIGPIPE (then the default action) and around SIGTSTP.
void start();
bool is_terminal();

// No line editing, no echo, signal keys kept, one byte at a time.
void enter_key_mode();
// Back to the modes found at start. Safe inside a signal handler.
void restore();

// After a child has run: whatever it did to the modes, the next change
// (or the restore at exit) sets them in full.
void forget_modes();

// Tests only: called between a change of the modes and its record, so that
// a test can deliver a signal exactly there.
extern void (*mode_change_seam)();

}  // namespace terminal
