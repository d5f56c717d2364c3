// The terminal on standard input: the modes found at start, key mode for
// reading keys one raw byte at a time, and the restore that every way out
// of the program passes through, signals that end or stop it included.
#pragma once

namespace host::terminal {

// Notes whether standard input is a terminal and its modes, and installs
// for good the handlers that restore them on SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE (then call before_ending, when given, and take the
// default action) and around SIGTSTP. A signal the invoker ignores stays
// ignored.
void start(void (*before_ending)(int sig));
bool is_terminal();

// Called by the stop handler: before_stop once the modes are restored,
// after_continue once the program runs again. Both must be safe inside a
// signal handler.
void around_stops(void (*before_stop)(), void (*after_continue)());

// No line editing, no echo, signal keys kept, one byte at a time.
void enter_key_mode();
// Back to the modes found at start. Safe inside a signal handler.
void restore();

// After a child has run: whatever it did to the modes, the next change
// (or the restore at exit) sets them in full.
void forget_modes();

// One key from standard input with the terminal in key mode, for a
// program that reads lines in the terminal's own modes: the modes it has
// now are the ones it is left in, also when a signal ends or stops the
// program during the read (the handlers are in place for the read where
// start has not installed them). A byte, or -1 at end of input.
int read_key();

}  // namespace host::terminal
