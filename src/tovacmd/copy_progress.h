// The line that shows a long COPY moving on a terminal: bytes copied of
// the total, percent and rate. It appears once the copy has run half a
// second, is rewritten at most four times a second and is taken away
// before any other output and at the end, so that the command's own text
// stays exactly what it was. In a pipe or a file there is never one.
#pragma once
#include <cstdint>

// Whether a copy shows its progress: only on a terminal.
bool progress_wanted();
// Starts counting a copy of total bytes (0 when unknown).
void progress_start(uint64_t total);
// Counts bytes moved; the copy loop calls it once a chunk. Costs a clock
// read only every so many bytes, nothing when no copy is counted.
void progress_add(uint64_t bytes);
// Takes the line away for other output; it comes back at the next update.
void progress_erase();
// Takes the line away and stops counting.
void progress_stop();
