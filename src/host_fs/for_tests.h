// What host_fs shows the tests and fuzzers alone, to check the names from
// outside: a whole directory's names at once, and a stand-in for what a
// volume that keeps short names says; with what the naming rules show them
// (naming/for_tests.h). tova and tovacmd never call these.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_fs/scan.h"
#include "naming/for_tests.h"

namespace host_fs {

// The DOS name every entry of a host directory gets, unique in that
// directory; the mapping depends on the host names alone. A drive root
// lists no "." and ".."; other directories list them first.
std::vector<dos_entry> list_directory(const std::string& host_dir, bool is_root);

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
