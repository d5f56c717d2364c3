// Command batches over the selected entries.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

// The key loop's entry: opens the status line and runs the batch.
void command_key(file_entry** table, int16_t last_index, int16_t key, const char* pattern);
// pattern is the one the entries were listed with: each command names its
// entry with the pattern's drive and folder part, so that it reaches the
// listed file and no other of the same name.
void run_on_selection(file_entry** table, int16_t last_index, int16_t key, const char* pattern);
