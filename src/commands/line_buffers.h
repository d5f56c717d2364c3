// The shared text buffers of typed and composed lines.
#pragma once
#include <stddef.h>

#include "listing/entry.h"

// A typed line holds at most 255 characters, as DOS's line input does.
constexpr size_t LINE_CAPACITY = 256;
// A composed line: word, two blanks, name (with the listing's drive and
// folder part), two blanks, parameter and the backslash the update copy may
// add, whole.
constexpr size_t CMD_CAPACITY = LINE_CAPACITY + 2 + (PATTERN_CAPACITY - 1 + NAME_WIDTH) + 2 + LINE_CAPACITY + 1;

extern char line_buf[LINE_CAPACITY];
extern char param_buf[LINE_CAPACITY + 1];
extern char cmd_buf[CMD_CAPACITY];
