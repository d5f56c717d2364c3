// How many entries of a folder a pattern matches by their DOS names, for a
// listing that shows its first entries and says how many there are. Their
// order does not matter, nor, mostly, their final names: an entry keeps
// its natural 8.3 name unless a twin that sorts before it spells the same
// name, and an entry that cannot match (`may_match`) is left out by its
// host name alone. Only alias claimants, and the twins of a name, need the
// naming of a directory pass.
#pragma once
#include <cstddef>

#include "naming/folder.h"
#include "naming/matching_internal.h"

namespace host_fs {

// The number of entries of dir ("." and ".." aside) whose DOS name the
// pattern matches; false when the folder cannot be read. For a volume that
// keeps no short names of its own (their names are the volume's to say).
// Reads the folder once, once more where two host names spell one matching
// natural name, and a pass more where some entry needs one.
bool count_matching(folder& dir, const fcb_name& pattern, size_t* count);

}  // namespace host_fs
