// What host_fs shows the tests and fuzzers alone, to check the names from
// outside: a whole directory's names at once, the aliases a host name may
// take, and a stand-in for what a volume that keeps short names says.
// tova and tovacmd never call these.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_fs/scan.h"

namespace host_fs {

// The DOS name every entry of a host directory gets, unique in that
// directory; the mapping depends on the host names alone. A drive root
// lists no "." and ".."; other directories list them first.
std::vector<dos_entry> list_directory(const std::string& host_dir, bool is_root);

// The alias of a host name with hash step n (0 the first choice).
std::string alias_for(const std::string& host_name, unsigned step);
// The wide alias of a host name at an attempt (0 the level-2 one).
std::string wide_alias_for(const std::string& host_name, unsigned attempt);

// What a volume that keeps short names says, for tests on file systems
// that keep none: whether a folder's volume keeps them, the raw short name
// of an entry, and the inode of the entry the volume finds under a name.
// nullptr gives back the volume's own answers.
struct volume_names {
    bool (*keeps_short_names)(const std::string& host_dir);
    bool (*short_name)(const std::string& host_dir, std::string_view host_name, std::string* out);
    uint64_t (*entry_named)(const std::string& host_dir, std::string_view name);
};
void use_volume_names(const volume_names* names);

}  // namespace host_fs
