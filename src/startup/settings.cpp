#include "startup/settings.h"

char* pattern;
file_entry** entry_table;
