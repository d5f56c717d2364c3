// Whole copies between file descriptors, riding out signals and short
// writes.
#pragma once
// Copies everything from one descriptor to another, or up to (not
// including) the first byte equal to stop when stop is 0 to 255. On failure
// errno tells why and *read_failed which side failed.
bool pour(int from, int to, bool* read_failed, int stop = -1);
