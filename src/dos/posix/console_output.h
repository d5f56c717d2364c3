// The console's output path: one buffer, written out in one go before a
// read, before a child starts and at exit.
#pragma once
#include <stddef.h>

namespace console {

// Large enough for a whole screen with its colour sequences and the answer
// to a key, so that each of them reaches the terminal in one write.
constexpr size_t OUTPUT_CAPACITY = 64 * 1024;

// Notes whether standard output is a terminal; called at start.
void start();

void flush_output();

// Paints the screen again whole from its shadow, after a stop or a resize;
// while the window is too small, one line asking for a larger one instead.
void repaint();
// False while the window is too small to show the screen.
bool showing_screen();

// After a break and before a stop: the colours reset, the cursor at the
// start of the line below the screen, so that the shell goes on below it,
// and the shell's own screen back where the terminal keeps one apart. Safe inside a
// signal handler; does nothing when standard output is no terminal.
void leave_screen();

// The shell's own screen back (at the end, for a stop), and the program's
// again after a continue; each does nothing unless the other, or the
// first screen clear, came before. Safe inside a signal handler.
void leave_alternate_screen();
void take_alternate_screen_back();

}  // namespace console
