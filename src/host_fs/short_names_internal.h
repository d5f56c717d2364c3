// A volume's own short names (NTFS), private to host_fs: what the volume
// says of them. Which of them DOS can use is the naming rules' to say
// (naming/folder.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace host_fs {

// Short names an NTFS volume holds for its entries (system.ntfs_dos_name).
// Such a volume holds DOS attributes itself.
// Whether the volume of a host directory holds short names.
bool volume_keeps_short_names(const std::string& host_dir);
// The short name the volume holds for an entry, as it holds it.
bool volume_raw_short_name(const std::string& host_dir, std::string_view host_name, std::string* out);
// The inode of the entry the volume itself finds under a name (its long
// name or its short name), 0 for none.
uint64_t volume_entry_named(const std::string& host_dir, std::string_view name);

}  // namespace host_fs
