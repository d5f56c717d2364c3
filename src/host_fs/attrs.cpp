// DOS attributes, stamps and sizes of host entries. Read-only lives in the
// mode bits; hidden, system and archive in user.DOSATTRIB, in the hex text
// Samba and Wine use, so that they see the same attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "host/paths.h"
#include "host_fs/host_fs.h"
#include "host_fs/internal.h"

namespace host_fs {
namespace {

constexpr char XATTR_NAME[] = "user.DOSATTRIB";
constexpr uint8_t KEPT_IN_XATTR = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
constexpr mode_t WRITE_BITS = S_IWUSR | S_IWGRP | S_IWOTH;

// The attribute byte stored for the entry, or -1 when there is none.
int stored_attributes(const std::string& host_path) {
    char value[64];
    ssize_t n = getxattr(host_path.c_str(), XATTR_NAME, value, sizeof value - 1);
    if (n <= 0) return -1;
    value[n] = '\0';
    char* end = nullptr;
    unsigned long bits = std::strtoul(value, &end, 16);
    if (end == value) return -1;
    return static_cast<int>(bits & 0xFF);
}

// A host name beginning with "." is hidden; the directory's own "." and
// ".." are not.
bool dot_hidden(const std::string& host_name) {
    return !host_name.empty() && host_name[0] == '.' && host_name != "." && host_name != "..";
}

bool forced_system(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

bool refuses_xattrs(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM; }

}  // namespace

void stamp_from_time(int64_t seconds, uint16_t* date, uint16_t* time) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    bool known = localtime_r(&t, &local) != nullptr;
    int year = known ? local.tm_year + 1900 : 1980;
    if (!known || year < 1980) {
        *date = (1 << 5) | 1;
        *time = 0;
        return;
    }
    if (year > 2107) {
        *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    *date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // A leap second (60) still fits the two-second field.
    *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

bool mode_is_read_only(unsigned mode) { return (mode & WRITE_BITS) == 0; }

file_identity identity_from_statx(const struct statx& st) {
    file_identity id;
    id.dev = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    id.ino = st.stx_ino;
    id.born = (st.stx_mask & STATX_BTIME)
                  ? static_cast<uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec
                  : 0;
    return id;
}

bool stat_entry(const std::string& host_path, const std::string& host_name, entry_info* info) {
    // One call gives the attributes and the identity a listing pins.
    struct statx link_st;
    if (statx(AT_FDCWD, host_path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &link_st) != 0) {
        return false;
    }
    info->identity = identity_from_statx(link_st);
    mode_t mode = link_st.stx_mode;
    uint64_t size = link_st.stx_size;
    int64_t mtime = link_st.stx_mtime.tv_sec;
    // Only a link needs a second look, at what it points to.
    bool dangling = false;
    info->target = file_identity();
    if (S_ISLNK(mode)) {
        struct statx target_st;
        dangling = statx(AT_FDCWD, host_path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &target_st) != 0;
        if (!dangling) {
            mode = target_st.stx_mode;
            size = target_st.stx_size;
            mtime = target_st.stx_mtime.tv_sec;
            info->target = identity_from_statx(target_st);
        }
    }
    uint8_t attr = 0;
    if (!dangling && S_ISDIR(mode)) attr |= ATTR_DIRECTORY;
    if (!dangling && mode_is_read_only(mode)) attr |= ATTR_READ_ONLY;
    int stored = dangling ? -1 : stored_attributes(host_path);
    // Without the attribute a file counts as changed since the last backup;
    // a directory, as on DOS, does not.
    uint8_t unstored = (attr & ATTR_DIRECTORY) ? 0 : ATTR_ARCHIVE;
    attr |= stored < 0 ? unstored : (static_cast<uint8_t>(stored) & KEPT_IN_XATTR);
    if (dot_hidden(host_name)) attr |= ATTR_HIDDEN;
    if (!dangling && forced_system(mode)) attr |= ATTR_SYSTEM;
    info->attr = attr;
    info->size = (dangling || !S_ISREG(mode)) ? 0 : size;
    stamp_from_time(mtime, &info->date, &info->time);
    return true;
}

namespace {

// host_path names the file to change (perhaps through /proc), host_name the
// entry as its folder holds it.
bool set_attributes_at(const std::string& host_path, const std::string& host_name, uint8_t attr) {
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = mode;
    bool read_only = (attr & ATTR_READ_ONLY) != 0;
    if (read_only) {
        wanted &= ~WRITE_BITS;
    } else if ((mode & WRITE_BITS) == 0) {
        wanted |= S_IWUSR;
    }

    // Only write the attribute when it changes, so that a file system
    // without extended attributes still takes a read-only change. Writing
    // user attributes needs write permission: clear read-only first, set
    // it last.
    int stored = stored_attributes(host_path);
    uint8_t unstored = S_ISDIR(st.st_mode) ? 0 : ATTR_ARCHIVE;
    uint8_t current = stored < 0 ? unstored : (static_cast<uint8_t>(stored) & KEPT_IN_XATTR);
    uint8_t forced = (dot_hidden(host_name) ? ATTR_HIDDEN : 0) | (forced_system(st.st_mode) ? ATTR_SYSTEM : 0);
    uint8_t kept = attr & KEPT_IN_XATTR;
    bool write_xattr = (kept | forced) != (current | forced);
    if (!read_only && wanted != mode && chmod(host_path.c_str(), wanted) != 0) return false;
    if (write_xattr) {
        uint8_t full = kept | (read_only ? ATTR_READ_ONLY : 0) | (S_ISDIR(st.st_mode) ? ATTR_DIRECTORY : 0);
        char text[8];
        int n = std::snprintf(text, sizeof text, "0x%x", full);
        if (setxattr(host_path.c_str(), XATTR_NAME, text, static_cast<size_t>(n), 0) != 0 && !refuses_xattrs(errno)) {
            return false;
        }
    }
    if (read_only && wanted != mode && chmod(host_path.c_str(), wanted) != 0) return false;
    return true;
}

}  // namespace

bool set_attributes(const std::string& host_path, uint8_t attr) {
    // The entry is taken once, as the listing pinned it; every change then
    // goes to that file through its descriptor's name in /proc, so that
    // nothing swapped in meanwhile is changed. A link the listing showed
    // changes what it points to, as before.
    const int fd = open_entry(host_path, O_PATH);
    if (fd < 0) return false;
    const std::string host_name = host::base_name(host_path);
    struct stat st;
    std::string held = "/proc/self/fd/" + std::to_string(fd);
    if (fstat(fd, &st) != 0 || S_ISLNK(st.st_mode) || stat(held.c_str(), &st) != 0) held = host_path;
    const bool done = set_attributes_at(held, host_name, attr);
    close(fd);
    return done;
}

bool copy_stored_attributes(const std::string& from_path, int to_fd) {
    // Samba's binary records are larger than the hex text; the size is
    // asked first, and asked again should the attribute grow meanwhile.
    for (;;) {
        const ssize_t size = getxattr(from_path.c_str(), XATTR_NAME, nullptr, 0);
        if (size < 0) return errno == ENODATA || refuses_xattrs(errno);
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t n = getxattr(from_path.c_str(), XATTR_NAME, value.data(), value.size());
        if (n < 0 && errno == ERANGE) continue;
        if (n < 0) return errno == ENODATA;
        return fsetxattr(to_fd, XATTR_NAME, value.data(), static_cast<size_t>(n), 0) == 0;
    }
}

}  // namespace host_fs
