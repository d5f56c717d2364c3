// Command batches over the selected entries.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

// The key loop's entry: opens the status line and runs the batch.
void command_key(file_entry** table, int16_t last_index, int16_t key);
void run_on_selection(file_entry** table, int16_t last_index, int16_t key);
constexpr const char FAILURE_TEXT[] = "command incomplete......";
// Tells a command that failed, and a missing interpreter.
void report_failure(const char* failure);
