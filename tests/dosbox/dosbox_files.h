// Files, stamps and readable bytes for the DOSBox tests.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

namespace dosbox_files {

namespace fs = std::filesystem;

inline std::time_t utc_time(const std::string& stamp) {
    std::tm t{};
    std::istringstream in(stamp);
    in >> std::get_time(&t, "%Y-%m-%d %H:%M:%S");
    return timegm(&t);
}

// Stamps a file with a fixed UTC time, "YYYY-MM-DD HH:MM:SS".
inline void set_stamp(const fs::path& path, const std::string& stamp) {
    const std::time_t when = utc_time(stamp);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Shows bytes with escapes named, one output line per line end, for
// failure messages that can be read.
inline std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 27) {
            out += "\\e";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n\n";
        } else if (c == 7) {
            out += "\\a";
        } else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace dosbox_files
