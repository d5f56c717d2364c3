// The key loop over one listing.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

// Returns when the listing must be built again; "q" ends the program.
void browse(file_entry** table, int16_t last_index, char* pattern);
