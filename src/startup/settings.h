// The settings of the run and the shared text buffers.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "listing/entry.h"

// "\e[" and up to 77 characters of argument 2, then the zero.
constexpr size_t INIT_SEQ_CAPACITY = 80;
constexpr size_t PATTERN_CAPACITY = 20;
constexpr int KEY_DEF_COUNT = 5;
enum : int { KEY_PREFIX = 0, KEY_DOWN = 1, KEY_LEFT = 2, KEY_RIGHT = 3, KEY_UP = 4 };

// A typed line holds at most 255 characters, as DOS's line input does.
constexpr size_t LINE_CAPACITY = 256;
// A composed line: word, two blanks, name (with the listing's drive and
// folder part), two blanks, parameter and the backslash the update copy may
// add, whole.
constexpr size_t CMD_CAPACITY = LINE_CAPACITY + 2 + (PATTERN_CAPACITY - 1 + NAME_WIDTH) + 2 + LINE_CAPACITY + 1;

extern int16_t color_mode;
extern char init_seq[INIT_SEQ_CAPACITY];
extern int8_t key_defs[KEY_DEF_COUNT];
extern int16_t show_info;
extern char* pattern;
extern file_entry** entry_table;

extern char line_buf[LINE_CAPACITY];
extern char param_buf[LINE_CAPACITY + 1];
extern char cmd_buf[CMD_CAPACITY];
