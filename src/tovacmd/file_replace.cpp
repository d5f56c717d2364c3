#include "tovacmd/file_replace.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/paths.h"
#include "host/signals_held.h"
#include "host_fs/attributes.h"
#include "host_fs/carried_metadata.h"
#include "host_fs/exchange.h"
#include "host_fs/short_names.h"
#include "tovacmd/fd_io.h"
#include "tovacmd/file_open.h"
#include "tovacmd/messages.h"
#include "tovacmd/temp_file.h"

namespace {

// New files synced one by one at the end of a command, up to this many;
// beyond, the whole file system at once.
constexpr size_t FILES_SYNCED_ALONE = 16;
// Descriptors a copy of one more file needs: its source, the temporary
// file, a folder or two, and the handle that gives it a short name.
constexpr rlim_t DESCRIPTORS_LEFT_FREE = 8;

// Nothing in the interpreter changes the mask: it is asked for once.
mode_t current_umask() {
    static const mode_t mask = [] {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }();
    return mask;
}

// The mode the system gives a new file, with the given execute bits.
mode_t new_file_mode(mode_t execute_bits) { return (0666 | execute_bits) & ~current_umask(); }

struct timespec modification_time(const struct stat& info) {
#ifdef __APPLE__
    return info.st_mtimespec;
#else
    return info.st_mtim;
#endif
}

// Running out of descriptors or memory is said as such, wherever it met.
bool process_limit(int error, replace_result* result) {
    if (error == EMFILE || error == ENFILE) {
        *result = replace_result::no_descriptors;
        return true;
    }
    if (error == ENOMEM) {
        *result = replace_result::no_memory;
        return true;
    }
    return false;
}

replace_result target_error(int error) {
    replace_result limit;
    if (process_limit(error, &limit)) {
        return limit;
    }
    if (is_space_error(error)) {
        return replace_result::disk_full;
    }
    if (error == EACCES || error == EPERM || error == EROFS) {
        return replace_result::target_denied;
    }
    return replace_result::target_failed;
}

replace_result source_error(int error) {
    replace_result limit;
    if (process_limit(error, &limit)) {
        return limit;
    }
    return (error == EACCES || error == EPERM) ? replace_result::source_denied : replace_result::source_missing;
}

// What the replaced target held, for the file that replaces it
// (host_fs::carry_over_metadata), taken from the target looked at: opened
// in its folder, and the same file, or nothing is carried and the replace
// is off.
replace_result carry_from_target(const target_folder& folder, int fd) {
    const int old = openat(folder.fd, folder.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (old < 0) {
        return errno == EACCES ? replace_result::not_kept : target_error(errno);
    }
    struct stat now;
    replace_result result = replace_result::ok;
    std::string what;
    if (fstat(old, &now) != 0 || now.st_dev != folder.target_info.st_dev || now.st_ino != folder.target_info.st_ino) {
        result = replace_result::target_failed;
    } else if (!host_fs::carry_over_metadata(old, now, fd, &what)) {
        result = is_space_error(errno) ? replace_result::disk_full : replace_result::not_kept;
    }
    close(old);
    return result;
}

// Appends every source to out, in order; the first may be open already
// (first_info its stat). A file poured into the temporary file (out_is_file)
// is copied as files are, holes and all.
replace_result pour_sources(const std::vector<named_file>& sources, int first_fd, const struct stat* first_info,
                            int out, bool out_is_file) {
    for (size_t i = 0; i < sources.size(); ++i) {
        struct stat info;
        const bool opened = i == 0 && first_fd >= 0;
        const int in = opened ? first_fd : open_to_read(sources[i], &info);
        if (in < 0) {
            return source_error(errno);
        }
        if (opened) {
            info = *first_info;
        }
        bool read_failed = false;
        const bool whole = out_is_file && S_ISREG(info.st_mode) ? pour_files(in, info, out, &read_failed)
                                                                : pour(in, out, &read_failed);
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
    const replace_result result = pour_sources(request.sources, -1, nullptr, out, false);
    close(out);
    return result;
}

// A new file takes its name in the command's folder, never over an entry
// that has taken the name since: an unnamed one at once by a link, a named
// one by a rename that replaces nothing. The folder takes the descriptor,
// to sync it with the others.
replace_result place_new(new_files_folder* folder, const std::string& name, temp_file* temp) {
    if (temp->name.empty()) {
        const std::string handle = "/proc/self/fd/" + std::to_string(temp->fd);
        if (linkat(AT_FDCWD, handle.c_str(), folder->fd(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            return target_error(errno);
        }
    } else {
        const host::signals_held held;
        if (!host_fs::replace_checked(folder->fd(), name, nullptr, temp->fd, temp->name)) {
            return target_error(errno);
        }
        temp_placed(temp);
    }
    folder->made(temp->fd);
    temp->fd = -1;
    return replace_result::ok;
}

// A target the command's reading of its folder found no entry for: made
// in that folder, held open, and put on disk with the command's other new
// files at its end.
replace_result make_new(const replace_request& request, int first, const struct stat& source_info,
                        new_files_folder* folder) {
    temp_file temp;
    if (!open_temp(folder->fd(), new_file_mode(source_info.st_mode & 0111), &temp)) {
        const int error = errno;
        close(first);
        return target_error(error);
    }
    replace_result result = pour_sources(request.sources, first, &source_info, temp.fd, true);
    if (result == replace_result::ok && !host_fs::mark_archive(temp.fd)) {
        result = target_error(errno);
    }
    if (result == replace_result::ok) {
        if (request.keep_stamp) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, modification_time(source_info)};
            futimens(temp.fd, times);
        }
        result = place_new(folder, host::base_name(request.target.host_path), &temp);
    }
    discard_temp(&temp);
    return result;
}

}  // namespace

const char* replace_message(replace_result result) {
    switch (result) {
        case replace_result::ok: return "";
        case replace_result::source_missing: return MSG_FILE_NOT_FOUND;
        case replace_result::source_denied:
        case replace_result::target_denied: return MSG_ACCESS_DENIED;
        case replace_result::target_failed: return MSG_CREATION_ERROR;
        case replace_result::disk_full: return MSG_DISK_FULL;
        case replace_result::not_kept: return MSG_NOT_KEPT;
        case replace_result::no_descriptors: return MSG_TOO_MANY_OPEN_FILES;
        case replace_result::no_memory: return MSG_INSUFFICIENT_MEMORY;
    }
    return MSG_CREATION_ERROR;
}

replace_result replace_file(const replace_request& request) {
    if (request.sources.empty()) {
        return replace_result::source_missing;
    }
    if (request.target.device) {
        return write_through(request);
    }
    struct stat source_info;
    const int first = open_to_read(request.sources.front(), &source_info);
    if (first < 0) {
        return source_error(errno);
    }
    new_files_folder* made = request.folder;
    if (request.known_new && made != nullptr && made->fd() >= 0 &&
        host::parent_of(request.target.host_path) == made->path()) {
        return make_new(request, first, source_info, made);
    }
    // The target's folder is opened once; the target is looked at, the
    // temporary file made and put in place all relative to it.
    target_folder folder;
    if (!open_target_folder(request.target.host_path, &folder, made != nullptr ? &made->held() : nullptr)) {
        const int error = errno;
        close(first);
        return target_error(error);
    }
    // The file replaced hands on what it had; a new one is made as the
    // system makes files, taking the source's execute bits.
    const mode_t mode = mode_for_target(folder, source_info.st_mode & 0111);
    temp_file temp;
    if (!open_temp(folder.fd, TEMP_MODE, &temp)) {
        const int error = errno;
        close(first);
        return target_error(error);
    }
    replace_result result = pour_sources(request.sources, first, &source_info, temp.fd, true);
    if (result == replace_result::ok) {
        result = finish_temp(folder, mode, request.keep_stamp ? &source_info : nullptr, &temp);
    }
    discard_temp(&temp);
    return result;
}

mode_t mode_for_target(const target_folder& folder, mode_t execute_bits) {
    if (folder.replacing) {
        return folder.target_info.st_mode & 07777;
    }
    return new_file_mode(execute_bits);
}

bool open_target_folder(const std::string& host_path, target_folder* folder, const host_fs::entry_folder* held) {
    folder->close();
    if (held != nullptr && held->fd >= 0 && host::parent_of(host_path) == held->path) {
        folder->name = host::base_name(host_path);
        if (!host_fs::check_in_held_folder(*held, folder->name, &folder->check)) {
            return false;
        }
        folder->fd = held->fd;
        folder->owned = false;
    } else {
        folder->fd = host_fs::open_entry_folder(host_path, &folder->name, &folder->check);
        folder->owned = true;
    }
    if (folder->fd < 0) {
        return false;
    }
    folder->path = host_path;
    folder->replacing = fstatat(folder->fd, folder->name.c_str(), &folder->target_info, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(folder->target_info.st_mode) &&
                        host_fs::identity_at(folder->fd, folder->name, &folder->check.found);
    return true;
}

namespace {

// ntfs-3g refuses a short name (EMLINK) to a file that is still open
// after it took its name by a link and lost the temporary one: the name
// is given again once the file is closed, through a handle of the same
// file reached from its folder.
void give_short_name_once_closed(const target_folder& folder, const std::string& short_name, temp_file* temp) {
    struct stat placed;
    if (fstat(temp->fd, &placed) != 0) {
        return;
    }
    close(temp->fd);
    temp->fd = -1;
    const int fd = openat(folder.fd, folder.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat now;
    if (fstat(fd, &now) == 0 && now.st_dev == placed.st_dev && now.st_ino == placed.st_ino) {
        host_fs::give_short_name(fd, short_name);
    }
    close(fd);
}

}  // namespace

replace_result finish_temp(const target_folder& folder, mode_t mode, const struct stat* stamp_from, temp_file* temp) {
    // The file the replace holds to, reached through its folder, is asked
    // once more, so that none marked read-only meanwhile (by any holder of
    // the bit) is replaced; and its short name, where the volume keeps one,
    // is handed on, so that it keeps its DOS name.
    std::string short_name;
    if (folder.replacing) {
        const std::string held = host::path_in("/proc/self/fd/" + std::to_string(folder.fd), folder.name);
        // A mode that refuses the write is an access matter, as for any
        // write, even where a Samba record says the file is writable.
        if (host_fs::held_read_only(held) || faccessat(folder.fd, folder.name.c_str(), W_OK, AT_EACCESS) != 0) {
            return replace_result::target_denied;
        }
        short_name = host_fs::held_short_name(held);
        const replace_result kept = carry_from_target(folder, temp->fd);
        if (kept != replace_result::ok) {
            return kept;
        }
    }
    // The file is written: archive set, as DOS sets it; then its mode.
    if (!host_fs::mark_archive(temp->fd)) {
        return target_error(errno);
    }
    // A file system that keeps no modes (FAT) may refuse a change it
    // cannot hold: only a replace that would lose the target's is off.
    struct stat given;
    if (fchmod(temp->fd, mode) != 0 && folder.replacing &&
        (fstat(temp->fd, &given) != 0 || (given.st_mode & 07777) != mode)) {
        return replace_result::not_kept;
    }
    if (stamp_from != nullptr) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, modification_time(*stamp_from)};
        futimens(temp->fd, times);
    }
    if (fsync(temp->fd) != 0 && errno != EINVAL) {
        return target_error(errno);
    }
    if (!name_temp(temp)) {
        return target_error(errno);
    }
    {
        const host::signals_held held;
        // Over the target looked at (and the pinned one where the listing
        // showed it), or as a new file where nothing has taken its name:
        // else neither is replaced.
        if (!host_fs::replace_checked(folder.fd, folder.name, folder.replacing ? &folder.check : nullptr, temp->fd,
                                      temp->name)) {
            return target_error(errno);
        }
        temp_placed(temp);
    }
    // The content is in place whatever comes of this; a volume that
    // refuses the name leaves the one it made.
    if (!short_name.empty() && !host_fs::give_short_name(temp->fd, short_name)) {
        give_short_name_once_closed(folder, short_name, temp);
    }
    host_fs::sync_folder(folder.fd);
    return replace_result::ok;
}

void target_folder::close() {
    if (fd >= 0 && owned) {
        ::close(fd);
    }
    fd = -1;
}

new_files_folder::~new_files_folder() {
    for (int fd : kept_) {
        close(fd);
    }
    host_fs::close_held_folder(&folder_);
}

bool new_files_folder::open(const std::string& dir_host) { return host_fs::open_held_folder(dir_host, &folder_); }

void new_files_folder::made(int file_fd) {
    ++made_;
    // A file is held open for the sync only while that leaves the command
    // the descriptors it needs for the files still to come (descriptors
    // are given lowest first, so the number tells how many are open);
    // beyond, the whole file system is synced at the end.
    struct rlimit limit;
    const bool room = getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
                      static_cast<rlim_t>(file_fd) + DESCRIPTORS_LEFT_FREE < limit.rlim_cur;
    if (room && kept_.size() < FILES_SYNCED_ALONE) {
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
    int error = 0;
    if (made_ <= kept_.size()) {
        for (int fd : kept_) {
            if (fsync(fd) != 0 && errno != EINVAL) {
                synced = false;
                error = errno;
            }
        }
        if (!host_fs::sync_folder(fd())) {
            synced = false;
            error = errno;
        }
    } else if (syncfs(fd()) != 0) {
        synced = false;
        error = errno;
    }
    for (int fd : kept_) {
        close(fd);
    }
    kept_.clear();
    made_ = 0;
    return synced ? replace_result::ok : target_error(error);
}
