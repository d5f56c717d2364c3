// Whole writes and single bytes on file descriptors, riding out signals,
// short writes and descriptors someone else left non-blocking.
#pragma once
#include <cstddef>

namespace host {

// Writes all of data; false on failure, with errno telling why (EIO when
// the descriptor takes nothing).
bool write_all(int fd, const char* data, size_t length);

// One byte, read when it is there and never ahead of need; -1 at end of
// input or when the descriptor can no longer be read.
int read_byte(int fd);

// A pipe whose ends close on exec; false on failure.
bool make_pipe(int ends[2]);

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is
// closed, so that a file opened later never lands on one and is then taken
// for (or closed as) standard input or output. The first thing a program
// does.
void open_standard_descriptors();

}  // namespace host
