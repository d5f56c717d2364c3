// Free space: what the host grants the user on a drive's file system, in
// bytes and in the file system's own units.
#pragma once
#include <cstdint>

namespace host_fs {

// Free bytes the host grants the user on the drive's file system.
uint64_t free_bytes(int drive);
// The same as the file system counts it: units free to the user and the
// size of one unit. False when the drive is not mapped or cannot be asked.
bool free_units(int drive, uint64_t* units, uint64_t* unit_size);

}  // namespace host_fs
