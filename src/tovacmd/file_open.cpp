#include "tovacmd/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/files.h"

namespace {

constexpr int COMMON_FLAGS = O_CLOEXEC | O_NOCTTY;

int refuse(int fd, int error) {
    close(fd);
    errno = error;
    return -1;
}

// A FIFO opened without waiting would not wait for its reads either: the
// descriptor of a regular file is made blocking again for plain reads. Of
// the flags it was opened with, only O_APPEND is one F_SETFL keeps.
int make_blocking(int fd, int append_flag) {
    if (fcntl(fd, F_SETFL, append_flag) != 0) {
        return refuse(fd, errno);
    }
    return fd;
}

// Read-only as the mode, the DOS attribute record or the volume say it.
bool held_read_only(int fd) { return host_fs::held_read_only("/proc/self/fd/" + std::to_string(fd)); }

// A link followed as the last component, or a FIFO with no reader, is
// refused like any other entry that is not a file.
int refusal_of(int error) { return (error == ELOOP || error == ENXIO) ? EACCES : error; }

// Through the listing's pins (host_fs::open_entry, which rides out
// signals): only the file shown is opened.
int open_without_waiting(const std::string& host_path, int flags, mode_t mode = 0) {
    return host_fs::open_entry(host_path, flags | O_NONBLOCK | COMMON_FLAGS, mode);
}

// The descriptor just opened, when it is a regular file (and not a
// read-only one, where that is refused); else it is closed and -1 given.
// *info gets what its stat found.
int kept_if_file(int fd, bool read_only_refused, struct stat* info) {
    if (fd < 0) {
        errno = refusal_of(errno);
        return -1;
    }
    if (fstat(fd, info) != 0) {
        return refuse(fd, errno);
    }
    if (!S_ISREG(info->st_mode) || (read_only_refused && held_read_only(fd))) {
        return refuse(fd, EACCES);
    }
    return fd;
}

}  // namespace

int open_to_read(const named_file& file) {
    struct stat info;
    return open_to_read(file, &info);
}

int open_to_read(const named_file& file, struct stat* info) {
    const std::string& host_path = file.host_path;
    if (host_path.empty()) {
        errno = EACCES;
        return -1;
    }
    if (file.device) {
        const int fd = open(host_path.c_str(), O_RDONLY | COMMON_FLAGS);
        return fd < 0 || fstat(fd, info) == 0 ? fd : refuse(fd, errno);
    }
    const int opened = file.folder != nullptr ? host_fs::open_entry_in(*file.folder, host::base_name(host_path),
                                                                       O_RDONLY | O_NONBLOCK | COMMON_FLAGS)
                                              : open_without_waiting(host_path, O_RDONLY);
    const int fd = kept_if_file(opened, false, info);
    return fd < 0 ? -1 : make_blocking(fd, 0);
}

int open_to_write(const named_file& file, bool append) {
    const std::string& host_path = file.host_path;
    if (host_path.empty()) {
        errno = EACCES;
        return -1;
    }
    const int append_flag = append ? O_APPEND : 0;
    if (file.device) {
        return open(host_path.c_str(), O_WRONLY | append_flag | COMMON_FLAGS);
    }
    // An existing file is opened as it is, and checked for read-only; only
    // when there is none is one made, known to be new. A name the listing
    // showed is never made anew (host_fs::open_entry), so the existing file
    // must be asked for first. O_NOFOLLOW keeps a link, even a dangling
    // one, from being written through.
    bool created = false;
    int fd = open_without_waiting(host_path, O_WRONLY | O_NOFOLLOW | append_flag);
    if (fd < 0 && errno == ENOENT) {
        created = true;
        fd = open_without_waiting(host_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | append_flag, 0666);
    }
    struct stat info;
    fd = kept_if_file(fd, !created, &info);
    if (fd < 0) {
        return -1;
    }
    // Cut only once the checks have passed (a new file is empty anyway).
    if (!append && ftruncate(fd, 0) != 0) {
        return refuse(fd, errno);
    }
    return make_blocking(fd, append_flag);
}

int write_refusal(const named_file& file) {
    if (file.device) {
        return 0;
    }
    struct stat info;
    if (lstat(file.host_path.c_str(), &info) != 0) {
        return 0;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    // Read-only as DOS marks it, or a mode that refuses the write.
    if (!S_ISREG(info.st_mode) || host_fs::held_read_only(file.host_path) ||
        faccessat(AT_FDCWD, file.host_path.c_str(), W_OK, AT_EACCESS) != 0) {
        return EACCES;
    }
    return 0;
}
