// Identity: which file an entry is (identity.h). An inode number is reused
// as soon as its file is gone; the birth time, where the file system keeps
// one, tells the new file from the old.
#include "host_fs/identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "host_fs/identity_internal.h"

namespace host_fs {
namespace {

// The identity of name in dir_fd, statx's flags telling how to reach it.
bool identity_statx(int dir_fd, const char* name, int flags, file_identity* id) {
    struct statx st;
    if (statx(dir_fd, name, flags, STATX_INO | STATX_BTIME, &st) != 0) return false;
    *id = identity_from_statx(st);
    return true;
}

}  // namespace

file_identity identity_from_statx(const struct statx& st) {
    file_identity id;
    id.dev = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    id.ino = st.stx_ino;
    id.born = (st.stx_mask & STATX_BTIME)
                  ? static_cast<uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec
                  : 0;
    return id;
}

bool identity_of(const std::string& path, file_identity* id, bool follow) {
    return identity_statx(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, id);
}

bool identity_of_fd(int fd, file_identity* id) { return identity_statx(fd, "", AT_EMPTY_PATH, id); }

bool entry_identity(const std::string& host_path, file_identity* id) { return identity_of(host_path, id, false); }

bool identity_at(int dir_fd, const std::string& name, file_identity* id) {
    return identity_statx(dir_fd, name.c_str(), AT_SYMLINK_NOFOLLOW, id);
}

}  // namespace host_fs
