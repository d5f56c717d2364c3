// Names as commands take them.
#pragma once
#include <stddef.h>

#include "listing/entry.h"

// A listed name with the pattern's drive and folder part in front of it.
constexpr size_t LISTED_NAME_CAPACITY = PATTERN_CAPACITY + NAME_WIDTH;

// The display form without any blank: 'READ    .ME ' gives 'READ.ME'.
void name_without_blanks(const char* name, char* out);

// False when the entry's name holds a blank of its own (FAT allows
// 'A B.TXT'): no command line can name such a file, and dropping the blank
// would name another one; false too for a control byte, which a command
// line would carry to the interpreter and the screen.
bool nameable(const file_entry* entry);

// How many characters of a pattern (or a path) are its drive and folder
// part: up to its last "\" or "/", or its "X:"; 0 when it has none.
size_t folder_part_length(const char* pattern);

// The entry's name as a command must give it so that it reaches the file
// the pattern listed: the pattern's drive and folder part, every "/" of it
// written "\" (the interpreter takes "/" for a switch), then the name
// without blanks. A pattern without such a part gives the name alone.
void listed_name(const char* pattern, const char* name, char* out);
