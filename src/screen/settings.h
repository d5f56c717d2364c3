// The settings of the run that decide what the screen shows.
#pragma once
#include <stddef.h>
#include <stdint.h>

// "\e[" and up to 77 characters of argument 2, then the zero.
constexpr size_t INIT_SEQ_CAPACITY = 80;

// 1 colour, 0 monochrome; set once at start-up.
extern int16_t color_mode;
// Written before every full clear and when the program ends.
extern char init_seq[INIT_SEQ_CAPACITY];
// 1 while the information line of the cursor entry is shown.
extern int16_t show_info;
