// The short names a volume holds for its entries (NTFS), as a file that
// replaces another keeps them: read one, and give it to the new file.
#pragma once
#include <string>

namespace host_fs {

// The short name the volume holds for an entry, "" for none; and the same
// name given to the file open on fd, once the file it replaces has gone and
// freed it, so that a replaced file keeps its DOS name.
std::string held_short_name(const std::string& host_path);
bool give_short_name(int fd, const std::string& short_name);

}  // namespace host_fs
