// Acts that hold the identity they checked: move first, check what moved,
// then finish or undo (exchange.h).
#include "host_fs/exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "host_fs/identity.h"
#include "host_fs/identity_internal.h"
#include "host_fs/pins_internal.h"

namespace host_fs {
namespace {

bool wanted(const entry_check& check, const file_identity& id) {
    return id == check.found && (!check.pinned || id == check.pin);
}

// A kernel or file system without the call gives one of these: the act is
// then refused, never done by name.
bool call_missing(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

int rename_flagged(int dir_fd, const std::string& from, const std::string& to, unsigned flags) {
    int r;
    do {
        r = renameat2(dir_fd, from.c_str(), dir_fd, to.c_str(), flags);
    } while (r != 0 && errno == EINTR);
    if (r != 0 && call_missing(errno)) errno = EOPNOTSUPP;
    return r;
}

// A name of this process's own in the folder, for an entry held aside
// while it is checked. It never looks like a copy's temporary file, so
// the sweep of those left by a killed copy never takes it.
std::string private_name() {
    static std::atomic<unsigned> next{0};
    return ".tovacmd-hold-" + std::to_string(getpid()) + "-" + std::to_string(next++);
}

constexpr int NAME_ATTEMPTS = 100;
constexpr const char* BOXED = "entry";

// An entry moved out of the way while it is checked: to a private name in
// its folder where the file system can rename without replacing, else
// into a private folder made beside it (mode 0700: only this user can put
// anything there, so a plain rename into it replaces nothing).
struct held_entry {
    int dir_fd = -1;
    std::string name;  // the private name, or the private folder's
    int box_fd = -1;   // the private folder, -1 for a private name

    int where_fd() const { return box_fd < 0 ? dir_fd : box_fd; }
    const char* where_name() const { return box_fd < 0 ? name.c_str() : BOXED; }

    bool take(int folder, const std::string& from);
    // Gives the entry the name to (never over another entry) and ends the hold.
    bool put(const std::string& to);
    // Removes the entry and ends the hold.
    bool drop();
    void end_box();
};

bool held_entry::take(int folder, const std::string& from) {
    dir_fd = folder;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        name = private_name();
        if (box_fd < 0) {
            if (rename_flagged(dir_fd, from, name, RENAME_NOREPLACE) == 0) return true;
            if (errno == EEXIST) continue;
            if (errno != EOPNOTSUPP) return false;
        }
        if (mkdirat(dir_fd, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        box_fd = openat(dir_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (box_fd >= 0 && renameat(dir_fd, from.c_str(), box_fd, BOXED) == 0) return true;
        const int error = errno;
        end_box();
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

void held_entry::end_box() {
    if (box_fd < 0) return;
    close(box_fd);
    box_fd = -1;
    unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
}

bool held_entry::put(const std::string& to) {
    if (box_fd < 0) return rename_flagged(dir_fd, name, to, RENAME_NOREPLACE) == 0;
    // A link is made only where nothing has the name.
    if (linkat(box_fd, BOXED, dir_fd, to.c_str(), 0) != 0) return false;
    unlinkat(box_fd, BOXED, 0);
    end_box();
    return true;
}

bool held_entry::drop() {
    const bool done = unlinkat(where_fd(), where_name(), 0) == 0;
    const int error = errno;
    end_box();
    errno = error;
    return done;
}

// Moves name aside; kept when the entry moved is the one wanted, else put
// back and false (ENOENT).
bool hold_checked(int dir_fd, const std::string& name, const entry_check& check, held_entry* held) {
    if (!held->take(dir_fd, name)) return false;
    file_identity id;
    if (identity_at(held->where_fd(), held->where_name(), &id) && wanted(check, id)) return true;
    // Another file held the name: it goes back where it was.
    held->put(name);
    errno = ENOENT;
    return false;
}

// Gives the file named from the name to, never over another entry: by a
// rename where the file system can, else by a link and the old name's
// removal (from is a name of this process's own).
bool move_own(int dir_fd, const std::string& from, const std::string& to) {
    if (rename_flagged(dir_fd, from, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EOPNOTSUPP) return false;
    if (linkat(dir_fd, from.c_str(), dir_fd, to.c_str(), 0) != 0) return false;
    unlinkat(dir_fd, from.c_str(), 0);
    return true;
}

}  // namespace

int open_entry_folder(const std::string& host_path, std::string* host_name, entry_check* check) {
    const pin* wanted = nullptr;
    const int dir_fd = open_folder_of(host_path, host_name, &wanted);
    *check = check_of(file_identity(), wanted);
    return dir_fd;
}

bool remove_checked(int dir_fd, const std::string& name, const entry_check& check) {
    held_entry held;
    if (!hold_checked(dir_fd, name, check, &held)) return false;
    if (held.drop()) return true;
    const int error = errno;
    held.put(name);
    errno = error;
    return false;
}

bool rename_checked(int dir_fd, const std::string& name, const entry_check& check, const std::string& new_name) {
    // Checked at a private name first, so that another file that held the
    // name is never seen under the new one.
    held_entry held;
    if (!hold_checked(dir_fd, name, check, &held)) return false;
    if (held.put(new_name)) return true;
    const int error = errno;
    held.put(name);
    errno = error;
    return false;
}

bool replace_checked(int dir_fd, const std::string& name, const entry_check* check, int temp_fd,
                     const std::string& temp_name) {
    // The temporary file must be the one written, in this folder.
    struct statx st;
    if (statx(temp_fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0) return false;
    const file_identity temp = identity_from_statx(st);
    file_identity found;
    if (!identity_at(dir_fd, temp_name, &found) || !(found == temp)) {
        errno = ENOENT;
        return false;
    }
    if (check == nullptr) return move_own(dir_fd, temp_name, name);
    if (check->pinned && !(check->found == check->pin)) {
        errno = ENOENT;  // what was looked at is not the file shown
        return false;
    }
    if (rename_flagged(dir_fd, temp_name, name, RENAME_EXCHANGE) == 0) {
        // temp_name now holds what the target was.
        file_identity displaced;
        if (identity_at(dir_fd, temp_name, &displaced) && wanted(*check, displaced)) {
            unlinkat(dir_fd, temp_name.c_str(), 0);
            return true;
        }
        // The displaced file goes back. What the exchange back brings to
        // temp_name must be the copy: a file moved to the target's name
        // meanwhile is someone's, and is given a name of its own rather
        // than removed with the temporary file.
        rename_flagged(dir_fd, temp_name, name, RENAME_EXCHANGE);
        file_identity back;
        if (!identity_at(dir_fd, temp_name, &back) || !(back == temp)) {
            for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
                if (rename_flagged(dir_fd, temp_name, private_name(), RENAME_NOREPLACE) == 0 || errno != EEXIST) break;
            }
        }
        errno = ENOENT;
        return false;
    }
    if (errno != EOPNOTSUPP) return false;
    // No exchange here: the target is moved aside and checked, the copy
    // takes the free name, and only then is the old target removed.
    held_entry held;
    if (!hold_checked(dir_fd, name, *check, &held)) return false;
    if (!move_own(dir_fd, temp_name, name)) {
        const int error = errno;
        held.put(name);
        errno = error;
        return false;
    }
    held.drop();
    return true;
}

bool sync_folder(int dir_fd) {
    if (fsync(dir_fd) == 0) return true;
    // An O_PATH descriptor (a folder that may not be read) or a file
    // system that keeps no sync for folders.
    return errno == EBADF || errno == EINVAL || errno == EROFS;
}

}  // namespace host_fs
