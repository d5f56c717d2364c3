// Stamps in the DOSBox tests' fixtures, and the shared file helpers.
#pragma once

#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>

#include "support/temp_tree.h"
#include "support/visible.h"

namespace dosbox_files {

namespace fs = std::filesystem;

inline std::time_t utc_time(const std::string& stamp) {
    std::tm t{};
    std::istringstream in(stamp);
    in >> std::get_time(&t, "%Y-%m-%d %H:%M:%S");
    return timegm(&t);
}

// Stamps a file with a fixed UTC time, "YYYY-MM-DD HH:MM:SS".
inline void set_stamp(const fs::path& path, const std::string& stamp) { support::set_mtime(path, utc_time(stamp)); }

using support::read_file;
using support::visible;
using support::write_file;

}  // namespace dosbox_files
