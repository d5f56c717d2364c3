// Listing order: directories first, each group sorted by display name.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

void dirs_to_front(file_entry** table, int16_t last_index);
void sort_dir_part(file_entry** table, int16_t last_index);
void sort_file_part(file_entry** table, int16_t last_index);
void sort_range(file_entry** table, int16_t p, int16_t q);
void swap_entries(file_entry* a, file_entry* b);
