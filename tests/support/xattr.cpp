/*
 * Reads and writes the DOS attribute text through the extended attribute calls, and finds a folder
 * where such attributes work by trying one on a probe file.
 */
#include "support/xattr.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_tree.h"

namespace support {

bool keeps_user_xattrs(const std::string& dir) {
    const std::string probe = dir + "/.xattr-probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A folder that cannot be written to counts as not keeping attributes.
    if (fd < 0) return false;
    close(fd);
    const bool kept = setxattr(probe.c_str(), DOSATTRIB, "0x20", 4, 0) == 0;
    unlink(probe.c_str());
    return kept;
}

std::string xattr_scratch_base() {
    const std::string temp = temp_folder();
    if (keeps_user_xattrs(temp)) return temp;
    char exe[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return "";
    std::string build = exe;
    // Cuts the program's name: "/b/tests/run" becomes "/b/tests".
    build.resize(build.rfind('/'));
    return keeps_user_xattrs(build) ? build : "";
}

std::string read_dosattrib(const std::string& path) {
    // Samba's records run past 64 bytes (version 2 holds a name).
    std::string value(4096, '\0');
    const ssize_t n = lgetxattr(path.c_str(), DOSATTRIB, value.data(), value.size());
    // A failed call gives -1 and so an empty text, also when the value exceeds 4096 bytes.
    value.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return value;
}

bool write_dosattrib(const std::string& path, const std::string& text) {
    return setxattr(path.c_str(), DOSATTRIB, text.data(), text.size(), 0) == 0;
}

std::optional<unsigned> dosattrib_value(const std::string& path) {
    char text[64];
    // One byte is held back for the terminator strtoul needs; "0x22" then gives 34.
    const ssize_t n = getxattr(path.c_str(), DOSATTRIB, text, sizeof text - 1);
    if (n < 0) return std::nullopt;
    text[n] = 0;
    // Samba's text form, with or without a trailing zero byte.
    return static_cast<unsigned>(std::strtoul(text, nullptr, 16));
}

}  // namespace support
