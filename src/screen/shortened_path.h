// A path fitted to the columns it may take by leaving out its middle, so
// that its start and its last component stay readable.
#pragma once
#include <stddef.h>

// Room for the longest text shortened: a pattern or a directory text.
constexpr size_t SHORTENED_PATH_CAPACITY = 80;

// Writes into out (SHORTENED_PATH_CAPACITY bytes) the path when it takes
// no more than room bytes (one column each); otherwise the leading
// components that fit, "...\" and the last component ("C:\TMP\...\MIXED>"),
// "..." and the last component when no "\" fits beside it, and only when
// the last component alone is too wide, "..." and the path's last bytes.
void shorten_path(const char* path, size_t room, char* out);
