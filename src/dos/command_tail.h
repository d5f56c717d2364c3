// Splits the command tail DOS hands a program into its arguments, and a
// text of arguments kept in the environment likewise. Each machine builds
// it in, so that the core and the machine split one way.
#pragma once
#include <stddef.h>

// Splits text (at most length bytes, ending early at a carriage return or a
// zero) at blanks and tabs; a stretch in double quotes belongs to one
// argument and the quotes are dropped. The argument texts are written into
// storage, each ended by a zero; length + 1 bytes always suffice, since
// every argument but the last gives up one separator for its zero. Stores
// at most max_args pointers into args and returns how many it stored.
int split_command_tail(const char* text, size_t length, char* storage, size_t storage_size, char** args, int max_args);
