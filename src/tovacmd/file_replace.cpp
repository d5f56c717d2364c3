#include "tovacmd/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/files.h"
#include "host_fs/identity.h"
#include "tovacmd/fd_io.h"
#include "tovacmd/file_open.h"

namespace {

constexpr int NAME_ATTEMPTS = 100;
// New files synced one by one at the end of a command, up to this many;
// beyond, the whole file system at once.
constexpr size_t FILES_SYNCED_ALONE = 16;

// Nothing in the interpreter changes the mask: it is asked for once.
mode_t current_umask() {
    static const mode_t mask = [] {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }();
    return mask;
}

// Whether an unnamed file can be given a name later (through its
// descriptor under /proc), asked once.
bool can_name_unnamed_files() {
    static const bool can = access("/proc/self/fd", X_OK) == 0;
    return can;
}

struct timespec modification_time(const struct stat& info) {
#ifdef __APPLE__
    return info.st_mtimespec;
#else
    return info.st_mtim;
#endif
}

replace_result target_error(int error) {
    if (is_space_error(error)) {
        return replace_result::disk_full;
    }
    if (error == EACCES || error == EPERM || error == EROFS) {
        return replace_result::target_denied;
    }
    return replace_result::target_failed;
}

replace_result source_error(int error) {
    return (error == EACCES || error == EPERM) ? replace_result::source_denied : replace_result::source_missing;
}

// A temporary file beside the target. Where the system offers it, the file
// has no name until it is complete, so a killed copy leaves nothing behind.
// Its folder is a path, or a folder held open (dir_fd), its name then
// relative to it.
struct temp_file {
    int fd = -1;
    std::string name;  // "" while it is unnamed
    std::string dir;
    int dir_fd = AT_FDCWD;
};

std::string temp_name(const temp_file& temp, int attempt) {
    static const std::string pid = std::to_string(getpid());
    const std::string base = ".tovacmd-" + pid + "-" + std::to_string(attempt);
    return temp.dir_fd == AT_FDCWD ? temp.dir + "/" + base : base;
}

std::string fd_handle(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool open_temp(const std::string& dir, int dir_fd, mode_t mode, temp_file* temp) {
    temp->dir = dir;
    temp->dir_fd = dir_fd;
    const char* here = dir_fd == AT_FDCWD ? dir.c_str() : ".";
#ifdef O_TMPFILE
    if (can_name_unnamed_files()) {
        temp->fd = openat(dir_fd, here, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (temp->fd >= 0) {
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;
        }
    }
#endif
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = temp_name(*temp, attempt);
        temp->fd = openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (temp->fd >= 0) {
            temp->name = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Gives an unnamed temporary file its hidden name, ready for the rename.
bool name_temp(temp_file* temp) {
    if (!temp->name.empty()) {
        return true;
    }
    const std::string handle = fd_handle(temp->fd);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = temp_name(*temp, attempt);
        if (linkat(AT_FDCWD, handle.c_str(), temp->dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp->name = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Gives a complete new file its name in the command's folder, never over
// an entry that has taken the name since: an unnamed file is linked there
// at once, a named one renamed without replacing. The folder takes the
// descriptor, to sync it with the others.
replace_result make_new_in_folder(temp_file* temp, const std::string& name, new_files_folder* folder) {
    bool made;
    if (temp->name.empty()) {
        made = linkat(AT_FDCWD, fd_handle(temp->fd).c_str(), folder->fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    } else {
        made = host_fs::rename_new_entry(folder->fd(), temp->name, name);
        if (made) temp->name.clear();
    }
    if (!made) {
        return target_error(errno);
    }
    folder->made(temp->fd);
    temp->fd = -1;
    return replace_result::ok;
}

void discard_temp(temp_file* temp) {
    const int error = errno;
    if (temp->fd >= 0) {
        close(temp->fd);
    }
    if (!temp->name.empty()) {
        unlinkat(temp->dir_fd, temp->name.c_str(), 0);
    }
    errno = error;
}

// The replaced target's owner, group and DOS attributes for the file that
// replaces it. Only root can give a file away: for anyone else the copy is
// theirs, as any file they write.
replace_result keep_what_it_had(const std::string& target, const struct stat& old, int fd) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
        return target_error(errno);
    }
    return host_fs::copy_stored_attributes(target, fd) ? replace_result::ok : target_error(errno);
}

// Appends every source to out, in order; the first may be open already.
replace_result pour_sources(const std::vector<named_file>& sources, int first_fd, int out) {
    for (size_t i = 0; i < sources.size(); ++i) {
        const int in = (i == 0 && first_fd >= 0) ? first_fd : open_to_read(sources[i]);
        if (in < 0) {
            return source_error(errno);
        }
        // Both are files: the source's opening checked it, out is the
        // temporary file.
        bool read_failed = false;
        const bool whole = pour_files(in, out, &read_failed);
        const int error = errno;
        close(in);
        if (!whole) {
            return read_failed ? source_error(error) : target_error(error);
        }
    }
    return replace_result::ok;
}

// A device as target is written straight through; there is no file to
// replace.
replace_result write_through(const replace_request& request) {
    const int out = open_to_write(request.target, false);
    if (out < 0) {
        return target_error(errno);
    }
    const replace_result result = pour_sources(request.sources, -1, out);
    close(out);
    return result;
}

}  // namespace

new_files_folder::~new_files_folder() {
    for (int fd : kept_) {
        close(fd);
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool new_files_folder::open(const std::string& dir_host) {
    // Read access, not O_PATH: the folder is synced through it too.
    fd_ = ::open(dir_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0;
}

void new_files_folder::made(int file_fd) {
    ++made_;
    if (kept_.size() < FILES_SYNCED_ALONE) {
        kept_.push_back(file_fd);
    } else {
        close(file_fd);
    }
}

replace_result new_files_folder::sync() {
    if (made_ == 0) {
        return replace_result::ok;
    }
    bool synced = true;
    if (made_ <= kept_.size()) {
        for (int fd : kept_) {
            synced = (fsync(fd) == 0 || errno == EINVAL) && synced;
        }
        synced = (fsync(fd_) == 0 || errno == EINVAL) && synced;
    } else {
        synced = syncfs(fd_) == 0;
    }
    const int error = errno;
    for (int fd : kept_) {
        close(fd);
    }
    kept_.clear();
    made_ = 0;
    return synced ? replace_result::ok : target_error(error);
}

replace_result replace_file(const replace_request& request) {
    if (request.sources.empty()) {
        return replace_result::source_missing;
    }
    if (request.target.device) {
        return write_through(request);
    }
    const std::string& target = request.target.host_path;
    struct stat source_info;
    const int first = open_to_read(request.sources.front(), &source_info);
    if (first < 0) {
        return source_error(errno);
    }
    // The file replaced hands on what it had; a new one is made as the
    // system makes files, taking the source's execute bits.
    new_files_folder* folder = request.folder != nullptr && request.folder->fd() >= 0 ? request.folder : nullptr;
    struct stat target_info;
    host_fs::file_identity target_id;
    const bool replacing = !(folder != nullptr && request.known_new) && lstat(target.c_str(), &target_info) == 0 &&
                           S_ISREG(target_info.st_mode) && host_fs::entry_identity(target, &target_id);
    const mode_t mode = replacing ? (target_info.st_mode & 07777)
                                  : ((0666 | (source_info.st_mode & 0111)) & ~current_umask());
    // A new file of the command's folder is made in that folder, and made
    // durable with the others at the end.
    const bool deferred = folder != nullptr && !replacing;

    temp_file temp;
    if (!open_temp(host::parent_of(target), deferred ? folder->fd() : AT_FDCWD, mode, &temp)) {
        const int error = errno;
        close(first);
        return target_error(error);
    }
    replace_result result = pour_sources(request.sources, first, temp.fd);
    if (result == replace_result::ok && replacing) {
        result = keep_what_it_had(target, target_info, temp.fd);
    }
    if (result == replace_result::ok) {
        // A new file has its mode already: the mask was taken off it.
        if (replacing) {
            fchmod(temp.fd, mode);
        }
        if (request.keep_stamp) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, modification_time(source_info)};
            futimens(temp.fd, times);
        }
        if (deferred) {
            result = make_new_in_folder(&temp, host::base_name(target), folder);
        } else if (fsync(temp.fd) != 0 && errno != EINVAL) {
            result = target_error(errno);
        } else if (!name_temp(&temp) || !host_fs::replace_entry(target, replacing ? &target_id : nullptr, temp.fd,
                                                                host::base_name(temp.name))) {
            // The target is no longer the file looked at, or something has
            // taken a new target's name: neither is replaced.
            result = target_error(errno);
        } else {
            temp.name.clear();  // it is the target now
        }
    }
    discard_temp(&temp);
    return result;
}
