// Stamps in the DOSBox tests' fixtures, and the shared file helpers.
#pragma once

#include <filesystem>
#include <string>

#include "support/temp_tree.h"
#include "support/visible.h"

namespace dosbox_files {

namespace fs = std::filesystem;

// Stamps a file with a fixed UTC time, "YYYY-MM-DD HH:MM:SS".
inline void set_stamp(const fs::path& path, const std::string& stamp) { support::set_mtime(path, support::utc(stamp)); }

using support::read_file;
using support::visible;
using support::write_file;

}  // namespace dosbox_files
