// Acts that hold the identity they checked: move first, check what moved,
// then finish or undo (exchange.h).
#include "host_fs/exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/signals_held.h"
#include "host_fs/identity.h"
#include "host_fs/identity_internal.h"
#include "host_fs/leftovers.h"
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

constexpr int NAME_ATTEMPTS = 100;
// How often an undone exchange is tried again while another process keeps
// moving the target's name.
constexpr int UNDO_ATTEMPTS = 1000;

// An entry moved out of the way while it is checked: to a private name in
// its folder that carries the name it goes back to, or, for a name too
// long to be carried, into a private parking folder made beside it (mode
// 0700) under its own name. Either way the next command in the folder
// puts back what a killed one held (leftovers.h).
struct held_entry {
    int dir_fd = -1;
    std::string original;
    std::string name;  // the private name, or the parking folder's
    int box_fd = -1;   // the parking folder, -1 for a private name

    int where_fd() const { return box_fd < 0 ? dir_fd : box_fd; }
    const char* where_name() const { return box_fd < 0 ? name.c_str() : original.c_str(); }

    bool take(int folder, const std::string& from);
    // Gives the entry the name to (never over another entry) and ends the hold.
    bool put(const std::string& to);
    // Marks the entry as the one a replace is taking the place of: the
    // next command removes it once its name is taken, else puts it back.
    void to_be_replaced();
    // Removes the entry and ends the hold.
    bool drop();
    void end_box();
};

bool held_entry::take(int folder, const std::string& from) {
    dir_fd = folder;
    original = from;
    claim_folder(dir_fd);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        name = held_name(from);
        if (!name.empty()) {
            if (move_to_private(dir_fd, from, name)) return true;
            if (errno == EEXIST) continue;
            return false;
        }
        name = parking_name();
        if (mkdirat(dir_fd, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        box_fd = openat(dir_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (box_fd >= 0 && renameat(dir_fd, from.c_str(), box_fd, from.c_str()) == 0) return true;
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
    if (!move_no_replace(where_fd(), where_name(), dir_fd, to)) return false;
    end_box();
    return true;
}

void held_entry::to_be_replaced() {
    if (box_fd >= 0) return;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string marked = replaced_name(original);
        if (marked.empty()) return;
        if (move_to_private(dir_fd, name, marked)) {
            name = marked;
            return;
        }
        if (errno != EEXIST) return;
    }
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

// Gives the file named from the name to, never over another entry (from
// is a name of this process's own).
bool move_own(int dir_fd, const std::string& from, const std::string& to) {
    return move_no_replace(dir_fd, from, dir_fd, to);
}

// After an exchange put the copy under name and a file that is not the
// target under temp_name: exchanges again until temp_name holds the copy,
// so that each file another process moved meanwhile goes back to a name
// it had and the copy alone is left to remove. Where the copy stays out of
// reach, the file under temp_name (it came from name) takes name where it
// is free, else a name under which the next command puts it back.
void undo_exchange(int dir_fd, const std::string& name, const file_identity& temp, const std::string& temp_name) {
    for (int attempt = 0; attempt < UNDO_ATTEMPTS; ++attempt) {
        if (rename_flagged(dir_fd, temp_name, name, RENAME_EXCHANGE) != 0) break;
        file_identity back;
        if (identity_at(dir_fd, temp_name, &back) && back == temp) return;
    }
    if (move_no_replace(dir_fd, temp_name, dir_fd, name) || errno != EEXIST) return;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string later = held_name(name);
        if (later.empty() || move_to_private(dir_fd, temp_name, later) || errno != EEXIST) return;
    }
}

}  // namespace

int open_entry_folder(const std::string& host_path, std::string* host_name, entry_check* check) {
    const pin* wanted = nullptr;
    const int dir_fd = open_folder_of(host_path, host_name, &wanted);
    *check = check_of(file_identity(), wanted);
    return dir_fd;
}

bool remove_checked(int dir_fd, const std::string& name, const entry_check& check) {
    const host::signals_held quiet;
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
    const host::signals_held quiet;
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
    const host::signals_held quiet;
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
        // The displaced file goes back, and the copy alone leaves.
        undo_exchange(dir_fd, name, temp, temp_name);
        errno = ENOENT;
        return false;
    }
    if (errno != EOPNOTSUPP) return false;
    // No exchange here: the target is moved aside and checked, the copy
    // takes the free name, and only then is the old target removed.
    held_entry held;
    if (!hold_checked(dir_fd, name, *check, &held)) return false;
    held.to_be_replaced();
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
