// Names as commands take them.
#pragma once
#include "listing/entry.h"

// The display form without any blank: 'READ    .ME ' gives 'READ.ME'.
void name_without_blanks(const char* name, char* out);

// The entry's name as a command line takes it, into out (NAME_WIDTH + 1
// bytes). False when the name holds a blank of its own (FAT allows 'A B.TXT'):
// no command line can name such a file, and dropping the blank would name
// another one.
bool command_name(const file_entry* entry, char* out);
