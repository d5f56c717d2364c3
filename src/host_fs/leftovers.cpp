// A command's own names in a folder, the claim that tells they are live,
// and how the next command puts back what an ended one left (leftovers.h).
#include "host_fs/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/signals_held.h"

namespace host_fs {
namespace {

constexpr const char* TEMP_PREFIX = ".tovacmd-";
constexpr const char* HELD_PREFIX = ".tovacmd-hold-";
constexpr const char* REPLACED_PREFIX = ".tovacmd-gone-";
constexpr const char* PARKING_PREFIX = ".tovacmd-park-";
constexpr size_t TOKEN_DIGITS = 16;
constexpr size_t NAME_MAX_BYTES = 255;

std::string token() {
    unsigned char bytes[TOKEN_DIGITS / 2];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof bytes) {
        // No random source: the names still differ between processes and
        // calls, only they can be guessed.
        static unsigned counter = 0;
        const unsigned long long mixed = (static_cast<unsigned long long>(getpid()) << 32) ^
                                         (++counter * 0x9E3779B97F4A7C15ULL);
        std::memcpy(bytes, &mixed, sizeof bytes);
    }
    static const char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += HEX[b >> 4];
        text += HEX[b & 15];
    }
    return text;
}

bool is_token(const char* p, size_t n) {
    if (n != TOKEN_DIGITS) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The name after prefix, token and ".": the original of a held entry.
bool original_after(const std::string& name, const char* prefix, std::string* original) {
    const size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) != 0 || name.size() <= length + TOKEN_DIGITS + 1) return false;
    if (!is_token(name.c_str() + length, TOKEN_DIGITS) || name[length + TOKEN_DIGITS] != '.') return false;
    *original = name.substr(length + TOKEN_DIGITS + 1);
    return *original != "." && *original != ".." && original->find('/') == std::string::npos;
}

bool only_token_after(const std::string& name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return name.compare(0, length, prefix) == 0 && is_token(name.c_str() + length, name.size() - length);
}

bool exists_in(int dir_fd, const std::string& name) {
    struct stat info;
    return fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Puts back what a parking folder holds, then removes it when empty.
void empty_parking(int dir_fd, const std::string& name) {
    const int box = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (box < 0) return;
    DIR* dir = fdopendir(box);
    if (dir == nullptr) {
        close(box);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string inner = entry->d_name;
        if (inner != "." && inner != "..") move_no_replace(dirfd(dir), inner, dir_fd, inner);
    }
    closedir(dir);
    unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
}

// Puts back or removes what ended commands left in the folder; called
// only with the folder's lock held exclusively.
// Whether a name of the folder other than ours is the file info is: a
// move by a link that was cut before the old name went.
// (Each name is asked: not every file system lists the inode it stats.)
bool named_elsewhere(int dir_fd, const std::vector<std::string>& names, const struct stat& info) {
    if (info.st_nlink < 2) return false;
    for (const std::string& name : names) {
        struct stat other;
        if (fstatat(dir_fd, name.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 && other.st_dev == info.st_dev &&
            other.st_ino == info.st_ino) {
            return true;
        }
    }
    return false;
}

// Puts back or removes what ended commands left in the folder; called
// only with the folder's lock held exclusively.
void put_back_left(int lock_fd) {
    const int list_fd = openat(lock_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return;
    DIR* dir = fdopendir(list_fd);
    if (dir == nullptr) {
        close(list_fd);
        return;
    }
    std::vector<std::string> names;
    std::vector<std::string> ours;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        (name.compare(0, std::strlen(TEMP_PREFIX), TEMP_PREFIX) == 0 ? ours : names).push_back(name);
    }
    closedir(dir);
    const host::signals_held quiet;
    std::string original;
    for (const std::string& name : ours) {
        struct stat info;
        if (fstatat(lock_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool held = original_after(name, HELD_PREFIX, &original);
        if ((held || original_after(name, REPLACED_PREFIX, &original)) && !S_ISDIR(info.st_mode)) {
            // A held file already linked under its new name keeps that one.
            if (named_elsewhere(lock_fd, names, info)) {
                unlinkat(lock_fd, name.c_str(), 0);
            } else if (!move_no_replace(lock_fd, name, lock_fd, original) && errno == EEXIST && !held) {
                unlinkat(lock_fd, name.c_str(), 0);  // the replace was done
            }
        } else if (only_token_after(name, PARKING_PREFIX)) {
            if (S_ISDIR(info.st_mode) && info.st_uid == geteuid()) empty_parking(lock_fd, name);
        } else if (only_token_after(name, TEMP_PREFIX)) {
            // A temporary file is the writer's own: only its user's are taken.
            if (S_ISREG(info.st_mode) && info.st_uid == geteuid()) unlinkat(lock_fd, name.c_str(), 0);
        }
    }
}

int lock_waiting(int fd, int how) {
    int r;
    do {
        r = flock(fd, how);
    } while (r != 0 && errno == EINTR);
    return r;
}

}  // namespace

void claim_folder(int dir_fd) {
    // The claims live as long as the process: a command is short.
    static std::map<std::pair<dev_t, ino_t>, int> claims;
    struct stat folder;
    if (fstat(dir_fd, &folder) != 0 || claims.count({folder.st_dev, folder.st_ino}) != 0) return;
    // A folder that cannot be read cannot be locked, nor listed for what
    // others left: nothing to put back, and no claim to hold.
    const int lock_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    claims[{folder.st_dev, folder.st_ino}] = lock_fd;
    if (lock_fd < 0) return;
    if (flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
        put_back_left(lock_fd);
    }
    lock_waiting(lock_fd, LOCK_SH);
}

void sweep_folder(int dir_fd) {
    const int lock_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd < 0) return;
    if (flock(lock_fd, LOCK_EX | LOCK_NB) == 0) put_back_left(lock_fd);
    close(lock_fd);
}

std::string temporary_name() { return TEMP_PREFIX + token(); }

std::string held_name(const std::string& original) {
    const std::string name = HELD_PREFIX + token() + "." + original;
    return name.size() <= NAME_MAX_BYTES ? name : std::string();
}

std::string replaced_name(const std::string& original) {
    const std::string name = REPLACED_PREFIX + token() + "." + original;
    return name.size() <= NAME_MAX_BYTES ? name : std::string();
}

std::string parking_name() { return PARKING_PREFIX + token(); }

// A rename that replaces nothing: 1 done, 0 refused (errno), -1 where the
// file system has no such rename.
static int rename_no_replace(int from_dir, const std::string& from, int to_dir, const std::string& to) {
    int r;
    do {
        r = renameat2(from_dir, from.c_str(), to_dir, to.c_str(), RENAME_NOREPLACE);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return 1;
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? -1 : 0;
}

bool move_no_replace(int from_dir, const std::string& from, int to_dir, const std::string& to) {
    const int renamed = rename_no_replace(from_dir, from, to_dir, to);
    if (renamed >= 0) return renamed == 1;
    // A link is made only where nothing has the name.
    if (linkat(from_dir, from.c_str(), to_dir, to.c_str(), 0) != 0) {
        if (errno == EEXIST) return false;
        // No link can be made (a folder, a file system without them, a
        // full volume): a plain rename, where nothing is seen to have the
        // name, so that what is held is never left held for want of room.
        if (exists_in(to_dir, to)) {
            errno = EEXIST;
            return false;
        }
        return renameat(from_dir, from.c_str(), to_dir, to.c_str()) == 0;
    }
    unlinkat(from_dir, from.c_str(), 0);
    return true;
}

bool move_to_private(int dir_fd, const std::string& from, const std::string& to) {
    const int renamed = rename_no_replace(dir_fd, from, dir_fd, to);
    if (renamed >= 0) return renamed == 1;
    if (exists_in(dir_fd, to)) {
        errno = EEXIST;
        return false;
    }
    return renameat(dir_fd, from.c_str(), dir_fd, to.c_str()) == 0;
}

}  // namespace host_fs
