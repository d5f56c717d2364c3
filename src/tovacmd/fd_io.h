// Whole copies between file descriptors, riding out signals and short
// writes.
#pragma once
struct stat;

// Copies everything from one descriptor to another, from their offsets on,
// or up to (not including) the first byte equal to stop when stop is 0 to
// 255. A whole copy between two regular files is moved by the kernel
// (copy_file_range, which clones where the file system shares extents),
// with a plain read and write loop where it cannot; the holes of a sparse
// source stay holes in a regular target. On failure errno tells why and
// *read_failed which side failed.
bool pour(int from, int to, bool* read_failed, int stop = -1);
// The whole copy, from (its fstat in from_info) and to already known to be
// regular files.
bool pour_files(int from, const struct stat& from_info, int to, bool* read_failed);

// Whether a write failed for want of room (disk, quota or file size).
bool is_space_error(int error);
