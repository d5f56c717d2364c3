// The program entry, the command line and the refresh cycle.
#pragma once
#include <stdint.h>

// Takes the memory, reads the arguments and runs the refresh cycle; ends
// only through the usage text or the quit key.
[[noreturn]] void tova_main(int argc, char** argv);
void show_usage();
void parse_key_defs(const char* text, int8_t* defs);
int16_t pair_value(const char* text);
// Takes the start-up memory; false when it cannot be had.
bool allocate_tables();
// One pass: clear, scan, order, draw and browse.
void refresh_pass();
