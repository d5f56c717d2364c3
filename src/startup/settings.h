// The start-up memory: the pattern and the table of entries, taken once.
#pragma once

#include "listing/entry.h"

extern char* pattern;
extern file_entry** entry_table;
