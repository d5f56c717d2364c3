// The browser's keys beyond moving and selecting.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

// Makes the entry's directory the current one; false, with a word on the
// status line, when its name cannot be given to DOS.
bool enter_directory(file_entry* entry);
void change_drive();
void ask_pattern(char* pattern);
void switch_info_line(file_entry** table, int16_t last_index, int16_t cursor);
void show_about();
[[noreturn]] void quit_program();
