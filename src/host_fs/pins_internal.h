// Pins, private to host_fs: the check an exact name looked up must pass.
#pragma once
#include <string>

namespace host_fs {

// Whether the pin of dos_name in host_dir, if any, holds the entry at
// host_path: found through the listed folder, and the listed entry.
bool pin_holds(const std::string& host_dir, const std::string& dos_name, const std::string& host_path);

}  // namespace host_fs
