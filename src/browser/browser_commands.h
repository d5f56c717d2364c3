// The browser's keys beyond moving and selecting.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "listing/entry.h"

constexpr size_t PATTERN_CAPACITY = 20;

void enter_directory(file_entry* entry);
void change_drive();
void ask_pattern(char* pattern);
void switch_info_line(file_entry** table, int16_t last_index, int16_t cursor);
void show_about();
