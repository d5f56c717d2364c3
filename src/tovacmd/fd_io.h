// Whole copies between file descriptors, riding out signals and short
// writes.
#pragma once
// Copies everything from one descriptor to another. On failure errno tells
// why and *read_failed which side failed.
bool pour(int from, int to, bool* read_failed);
