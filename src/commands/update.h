// The update copy: copy only where the target is absent or older.
#pragma once
#include <stdint.h>

// name is the file as the batch names it, with the listing's drive and
// folder part when the pattern had one; the target gets its bare name.
// target is extended in place with a backslash; it holds one more byte
// than a typed line.
void update_file(const char* name, char* target);
int compare_stamps(uint16_t date_a, uint16_t time_a, uint16_t date_b, uint16_t time_b);
