#pragma once
#include <stddef.h>

// The screen needs 23 lines of 79 columns; a smaller terminal would scroll
// and wrap, and every relative cursor move would land on the wrong cell.
constexpr int MIN_LINES = 23;
constexpr int MIN_COLUMNS = 79;

// True, with the reason in message, when standard output is a terminal
// too small for the screen.
bool screen_too_small(char* message, size_t capacity);

// The size of the terminal on standard output; false when it is no
// terminal or tells no size, which counts as large enough.
bool window_size(int* lines, int* columns);
bool size_too_small(int lines, int columns);
