// What a replacing file takes from the file it replaces (carried_metadata.h).
#include "host_fs/carried_metadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_fs/attributes.h"

namespace host_fs {
namespace {

// NTFS keeps a file's creation time here (ntfs-3g): not listed, asked by name.
constexpr char CREATION_TIME[] = "system.ntfs_crtime_be";

bool no_xattrs(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// The names of the file's extended attributes; nothing on failure. The
// size is asked first, and again should the list grow meanwhile.
std::optional<std::vector<std::string>> attribute_names(int fd) {
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0) {
            if (no_xattrs(errno)) return std::vector<std::string>();
            return std::nullopt;
        }
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t n = size == 0 ? 0 : flistxattr(fd, list.data(), list.size());
        if (n < 0 && errno == ERANGE) continue;
        if (n < 0) return std::nullopt;
        std::vector<std::string> names;
        for (size_t at = 0; at < static_cast<size_t>(n);) {
            const size_t end = list.find('\0', at);
            if (end == std::string::npos || end >= static_cast<size_t>(n)) break;
            if (end > at) names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
}

// One attribute's value; nothing with errno when it cannot be read.
std::optional<std::string> attribute_value(int fd, const std::string& name) {
    for (;;) {
        const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t n = size == 0 ? 0 : fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n < 0 && errno == ERANGE) continue;
        if (n < 0) return std::nullopt;
        value.resize(static_cast<size_t>(n));
        return value;
    }
}

// The attributes carried as they are: all but the DOS attributes (given
// in their holder's own way) and the file system's own system.* fields,
// which are not the file's to hand on; POSIX ACLs are.
bool carried_as_is(std::string_view name) {
    if (name == "user.DOSATTRIB") return false;
    if (name.substr(0, 7) != "system.") return true;
    return name == "system.posix_acl_access" || name == "system.posix_acl_default";
}

bool refuse(std::string* what, const char* name, int error) {
    *what = name;
    errno = error;
    return false;
}

}  // namespace

bool carry_over_metadata(int old_fd, const struct stat& old, int new_fd, std::string* what) {
    // Owner and group first: a change of owner drops set-id bits and file
    // capabilities, given again below. Only root gives a file away; anyone
    // else's copy is theirs, as any file they write, but it keeps the
    // group, or the group's bits would reach another group.
    if (fchown(new_fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM) return refuse(what, "owner", errno);
        struct stat now;
        if (fchown(new_fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
            (fstat(new_fd, &now) != 0 || now.st_gid != old.st_gid)) {
            return refuse(what, "group", EPERM);
        }
    }
    const std::optional<std::vector<std::string>> names = attribute_names(old_fd);
    if (!names) return refuse(what, "extended attributes", errno);
    for (const std::string& name : *names) {
        if (!carried_as_is(name)) continue;
        const std::optional<std::string> value = attribute_value(old_fd, name);
        if (!value) {
            if (errno == ENODATA) continue;  // removed since the list was read
            return refuse(what, name.c_str(), errno);
        }
        if (fsetxattr(new_fd, name.c_str(), value->data(), value->size(), 0) != 0) {
            return refuse(what, name.c_str(), errno);
        }
    }
    const std::optional<std::string> created = attribute_value(old_fd, CREATION_TIME);
    if (created && fsetxattr(new_fd, CREATION_TIME, created->data(), created->size(), 0) != 0) {
        return refuse(what, "creation time", errno);
    }
    if (!copy_stored_attributes("/proc/self/fd/" + std::to_string(old_fd), new_fd)) {
        return refuse(what, "DOS attributes", errno);
    }
    return true;
}

}  // namespace host_fs
