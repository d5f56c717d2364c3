// The browser's keys beyond moving and selecting.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

// Makes the entry's directory the current one, reached through the drive
// and folder part of pattern, the one the entry was listed with. False,
// with a word on the status line, when the name cannot be given to DOS.
bool enter_directory(file_entry* entry, char* pattern);
void change_drive();
void ask_pattern(char* pattern);
// The host name of the entry under the cursor, listed with pattern, on the
// status line while the information line is on.
void draw_cursor_host_name(const file_entry* entry, const char* pattern);
void switch_info_line(file_entry** table, int16_t last_index, int16_t cursor, const char* pattern);
void show_about();
