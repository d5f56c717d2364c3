#include "tovacmd/file_replace.h"

#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/files.h"
#include "host_fs/identity.h"
#include "host_fs/short_names.h"
#include "tovacmd/fd_io.h"
#include "tovacmd/file_open.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int NAME_ATTEMPTS = 100;

mode_t current_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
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
struct temp_file {
    int fd = -1;
    std::string name;  // "" while it is unnamed
    std::string dir;
};

std::string temp_name(const std::string& dir, int attempt) {
    return dir + "/.tovacmd-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

bool open_temp(const std::string& dir, mode_t mode, temp_file* temp) {
    temp->dir = dir;
#ifdef O_TMPFILE
    if (access("/proc/self/fd", X_OK) == 0) {
        temp->fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (temp->fd >= 0) {
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;
        }
    }
#endif
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = temp_name(dir, attempt);
        temp->fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
    const std::string handle = "/proc/self/fd/" + std::to_string(temp->fd);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = temp_name(temp->dir, attempt);
        if (linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp->name = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

void discard_temp(temp_file* temp) {
    const int error = errno;
    if (temp->fd >= 0) {
        close(temp->fd);
    }
    if (!temp->name.empty()) {
        unlink(temp->name.c_str());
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
        bool read_failed = false;
        const bool whole = pour(in, out, &read_failed);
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

replace_result replace_file(const replace_request& request) {
    if (request.sources.empty()) {
        return replace_result::source_missing;
    }
    if (request.target.device) {
        return write_through(request);
    }
    const std::string& target = request.target.host_path;
    const int first = open_to_read(request.sources.front());
    struct stat source_info;
    if (first < 0 || fstat(first, &source_info) != 0) {
        const int error = errno;
        if (first >= 0) {
            close(first);
        }
        return source_error(error);
    }
    // The file replaced hands on what it had; a new one is made as the
    // system makes files, taking the source's execute bits.
    struct stat target_info;
    host_fs::file_identity target_id;
    const bool replacing = lstat(target.c_str(), &target_info) == 0 && S_ISREG(target_info.st_mode) &&
                           host_fs::entry_identity(target, &target_id);
    // Asked once more of the file whose identity the replace holds to, so
    // that none marked read-only meanwhile is replaced.
    if (replacing && host_fs::held_read_only(target)) {
        close(first);
        return replace_result::target_denied;
    }
    const mode_t mode = replacing ? (target_info.st_mode & 07777)
                                  : ((0666 | (source_info.st_mode & 0111)) & ~current_umask());

    const std::string short_name = replacing ? host_fs::held_short_name(target) : std::string();

    temp_file temp;
    if (!open_temp(host::parent_of(target), mode, &temp)) {
        const int error = errno;
        close(first);
        return target_error(error);
    }
    replace_result result = pour_sources(request.sources, first, temp.fd);
    if (result == replace_result::ok && replacing) {
        result = keep_what_it_had(target, target_info, temp.fd);
    }
    if (result == replace_result::ok) {
        fchmod(temp.fd, mode);
        if (request.keep_stamp) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, modification_time(source_info)};
            futimens(temp.fd, times);
        }
        if (fsync(temp.fd) != 0 && errno != EINVAL) {
            result = target_error(errno);
        } else if (!name_temp(&temp) || !host_fs::replace_entry(target, replacing ? &target_id : nullptr, temp.fd,
                                                                host::base_name(temp.name))) {
            // The target is no longer the file looked at, or something has
            // taken a new target's name: neither is replaced.
            result = target_error(errno);
        } else {
            temp.name.clear();  // it is the target now
            // The content is in place whatever comes of this; a volume
            // that refuses the name leaves the one it made.
            if (!short_name.empty()) {
                host_fs::give_short_name(temp.fd, short_name);
            }
        }
    }
    discard_temp(&temp);
    return result;
}
