// Command batches over the selected entries.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

// The key loop's entry: opens the status line and runs the batch.
void command_key(file_entry** table, int16_t last_index, int16_t key);
void run_on_selection(file_entry** table, int16_t last_index, int16_t key);
