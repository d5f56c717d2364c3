// Files: the acts on an entry (files.h), each done in the entry's folder
// on the file that was found. A pinned entry is opened relative to its
// folder, without following a link, and only kept when the opened file is
// the pinned one, so that nothing swapped in between the lookup and the
// open is ever read or written.
#include "host_fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host_fs/drives.h"
#include "host_fs/exchange.h"
#include "host_fs/identity.h"
#include "host_fs/identity_internal.h"
#include "host_fs/pins_internal.h"

namespace host_fs {
namespace {

using identity = file_identity;

int open_in(int dir_fd, const std::string& name, int flags, unsigned mode) {
    int fd;
    do {
        fd = openat(dir_fd, name.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Acts on an entry relative to its folder (open_folder_of); the act says
// whether it was done, with errno set when not.
template <typename Act>
bool act_in_folder(const std::string& host_path, Act act) {
    std::string host_name;
    const pin* wanted = nullptr;
    const int dir_fd = open_folder_of(host_path, &host_name, &wanted);
    if (dir_fd < 0) return false;
    const bool done = act(dir_fd, host_name, wanted);
    const int error = errno;
    close(dir_fd);
    errno = error;
    return done;
}

// The same in a folder held open.
template <typename Act>
bool act_in_held_folder(const entry_folder& folder, const std::string& host_name, Act act) {
    const pin* wanted = nullptr;
    if (folder.fd < 0) {
        errno = ENOENT;
        return false;
    }
    if (!pin_in_folder(folder.path, folder.id_known, folder.id, host_name, &wanted)) return false;
    return act(folder.fd, host_name, wanted);
}

// open_entry in the folder open on dir_fd, wanted the entry's pin or null.
int open_entry_at(int dir_fd, const std::string& host_name, const pin* wanted, int flags, unsigned mode) {
    // A shown name stands for the file the listing found: it is opened as
    // it is, never made anew, and only emptied once it is known to be that
    // file, so a file that took the name since is neither made nor cut.
    const int open_flags = wanted == nullptr ? flags : ((flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW);
    int fd = open_in(dir_fd, host_name, open_flags, mode);
    // O_PATH opens a link itself where any other open fails: it is still
    // a link, to be followed only as below.
    struct stat st;
    if (fd >= 0 && wanted != nullptr && (flags & O_PATH) != 0 && fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
        close(fd);
        fd = -1;
        errno = ELOOP;
    }
    // A link the listing showed is read through, to the file it led to.
    const bool through_link = fd < 0 && errno == ELOOP && wanted != nullptr && !(wanted->target == identity()) &&
                              (flags & O_ACCMODE) == O_RDONLY && (flags & (O_CREAT | O_TRUNC)) == 0;
    if (through_link) fd = open_in(dir_fd, host_name, flags, mode);
    if (fd < 0) return -1;
    // A link is followed only to a file on a drive: nothing is read or
    // written outside every drive through one.
    struct stat entry;
    if (fstatat(dir_fd, host_name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode) &&
        fstat(fd, &st) == 0 && !S_ISLNK(st.st_mode) && !on_a_drive(fd)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    identity opened;
    if (wanted != nullptr &&
        !(identity_of_fd(fd, &opened) && opened == (through_link ? wanted->target : wanted->entry))) {
        close(fd);
        errno = ENOENT;  // another file has taken the name since the listing
        return -1;
    }
    if (wanted != nullptr && (flags & O_TRUNC) != 0 && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

int open_entry(const std::string& host_path, int flags, unsigned mode) {
    std::string host_name;
    const pin* wanted = nullptr;
    const int dir_fd = open_folder_of(host_path, &host_name, &wanted);
    if (dir_fd < 0) return -1;
    const int fd = open_entry_at(dir_fd, host_name, wanted, flags, mode);
    const int error = errno;
    close(dir_fd);
    errno = error;
    return fd;
}

bool open_held_folder(const std::string& dir_path, entry_folder* folder) {
    close_held_folder(folder);
    folder->path = dir_path;
    folder->fd = open_listed_folder(dir_path, &folder->id, &folder->id_known);
    return folder->fd >= 0;
}

void close_held_folder(entry_folder* folder) {
    if (folder->fd >= 0) close(folder->fd);
    folder->fd = -1;
}

int open_entry_in(const entry_folder& folder, const std::string& host_name, int flags, unsigned mode) {
    int fd = -1;
    act_in_held_folder(folder, host_name, [&](int dir_fd, const std::string& name, const pin* wanted) {
        fd = open_entry_at(dir_fd, name, wanted, flags, mode);
        return fd >= 0;
    });
    return fd;
}

bool remove_entry(const std::string& host_path, const file_identity& expected) {
    return act_in_folder(host_path, [&](int dir_fd, const std::string& name, const pin* wanted) {
        return remove_checked(dir_fd, name, check_of(expected, wanted));
    });
}

bool rename_entry(const std::string& host_path, const file_identity& expected, const std::string& new_host_name) {
    return act_in_folder(host_path, [&](int dir_fd, const std::string& name, const pin* wanted) {
        if (!rename_checked(dir_fd, name, check_of(expected, wanted), new_host_name)) return false;
        sync_folder(dir_fd);  // done either way: a failed sync does not undo it
        return true;
    });
}

bool check_in_held_folder(const entry_folder& folder, const std::string& host_name, entry_check* check) {
    return act_in_held_folder(folder, host_name, [&](int, const std::string&, const pin* wanted) {
        *check = check_of(identity(), wanted);
        return true;
    });
}

bool remove_entry_in(const entry_folder& folder, const std::string& host_name, const file_identity& expected) {
    return act_in_held_folder(folder, host_name, [&](int dir_fd, const std::string& name, const pin* wanted) {
        return remove_checked(dir_fd, name, check_of(expected, wanted));
    });
}

bool rename_entry_in(const entry_folder& folder, const std::string& host_name, const file_identity& expected,
                     const std::string& new_host_name) {
    return act_in_held_folder(folder, host_name, [&](int dir_fd, const std::string& name, const pin* wanted) {
        return rename_checked(dir_fd, name, check_of(expected, wanted), new_host_name);
    });
}

bool replace_entry(const std::string& host_path, const file_identity* expected, int temp_fd,
                   const std::string& temp_name) {
    return act_in_folder(host_path, [&](int dir_fd, const std::string& name, const pin* wanted) {
        // Over the target found (and the pinned one where the listing showed
        // it); a new file replaces nothing that has come to hold the name.
        const entry_check check = check_of(expected == nullptr ? identity() : *expected, wanted);
        if (!replace_checked(dir_fd, name, expected == nullptr ? nullptr : &check, temp_fd, temp_name)) return false;
        sync_folder(dir_fd);  // done either way: a failed sync does not undo it
        return true;
    });
}

}  // namespace host_fs
