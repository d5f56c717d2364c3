#pragma once
#include <stddef.h>

// True, with a one-line message, when standard output is a terminal too
// small for the screen.
bool screen_too_small(char* message, size_t capacity);
