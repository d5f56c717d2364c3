// A volume's own short names (NTFS), private to host_fs: their form, and
// what the volume says of them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "naming/names_internal.h"

namespace host_fs {

// Short names an NTFS volume holds for its entries (system.ntfs_dos_name).
// Such a volume holds DOS attributes itself; its short names end in "~"
// and digits, as Windows makes them, so an alias that never has only
// digits after its "~" meets none of them, and the scan need not read the
// short name of every entry to keep names unique.
// Whether a DOS name has that form: its base ends in "~" and digits.
bool short_name_form(std::string_view dos_name);
// Whether the volume of a host directory holds short names.
bool volume_keeps_short_names(const std::string& host_dir);
// The short name the volume holds for an entry, when DOS can use it: an
// upper-cased valid 8.3 name, no device name, of the form above. Written to
// *info as classify_name describes it.
bool volume_short_name(const std::string& host_dir, std::string_view host_name, name_info* info);
// The inode of the entry the volume itself finds under a name (its long
// name or its short name), 0 for none.
uint64_t volume_entry_named(const std::string& host_dir, std::string_view name);

}  // namespace host_fs
