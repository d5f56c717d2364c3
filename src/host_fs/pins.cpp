// Names as they were shown. A host name's DOS name can pass to another host
// entry when the first goes away (two names that upper-case alike, or two
// that alias alike): a command typed against the listing on the screen would
// then act on a file that was never shown. So the latest listing pins each
// DOS name it returned to the host entry behind it, and an exact name looked
// up later, by tova or by the interpreter it starts, finds that entry or
// nothing. The folder is pinned too, with the path it was listed by: when
// another folder (or a link to one) has taken that path, a pinned name found
// there is not the one shown either. And a pinned entry is opened relative
// to its folder, without following a link, and only kept when the opened
// file is the pinned one, so that nothing swapped in between the lookup and
// the open is ever read or written.
#include "host_fs/pins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/exchange.h"
#include "host_fs/files.h"
#include "host_fs/identity.h"
#include "host_fs/identity_internal.h"
#include "host_fs/pins_internal.h"
#include "naming/names.h"

namespace host_fs {
namespace {

// An inode number is reused as soon as its file is gone; the birth time,
// where the file system keeps one, tells the new file from the old.
using identity = file_identity;

// The folders the pins were found in: one listing reads one, so a pin
// refers to its folder rather than holding the path again.
struct listed_folder {
    std::string path;  // the host path the listing read
    identity id;
};

struct pin {
    uint32_t folder;  // in folders
    std::string dos_name;
    std::string host_name;
    identity entry;
    identity target;  // what a listed link led to; zero for a file
};

// A listing holds at most 99 entries; the bound only keeps a hostile
// environment from growing the table.
constexpr size_t MAX_PINS = 1024;
// The pins of the latest listing. Every refresh pins its names again, so
// the records, and the room of their texts, are kept and written over
// rather than freed and made anew each time.
struct pin_table {
    std::vector<pin> slots;
    size_t count = 0;

    pin* begin() { return slots.data(); }
    pin* end() { return slots.data() + count; }
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    void clear() { count = 0; }
    pin& add() {
        if (count == slots.size()) slots.emplace_back();
        return slots[count++];
    }
    void drop_last() { --count; }
};
pin_table pins;
std::vector<listed_folder> folders;

// The folder of that path and identity in the table, added when new.
uint32_t folder_of(const std::string& path, const identity& id) {
    for (size_t i = folders.size(); i > 0; --i) {
        if (folders[i - 1].path == path && folders[i - 1].id == id) return static_cast<uint32_t>(i - 1);
    }
    folders.push_back(listed_folder{path, id});
    return static_cast<uint32_t>(folders.size() - 1);
}

// The identity of name in dir_fd, statx's flags telling how to reach it.
bool identity_at(int dir_fd, const char* name, int flags, identity* id) {
    struct statx st;
    if (statx(dir_fd, name, flags, STATX_INO | STATX_BTIME, &st) != 0) return false;
    *id = identity_from_statx(st);
    return true;
}

bool identity_of(const std::string& path, identity* id, bool follow) {
    return identity_at(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, id);
}

bool identity_of_fd(int fd, identity* id) { return identity_at(fd, "", AT_EMPTY_PATH, id); }

// The directory of the listing being pinned, looked at once per listing.
std::string listed_dir;
identity listed_dir_identity;
bool listed_dir_known = false;
uint32_t listed_folder_index = 0;

// Whether the pin speaks for the folder found at dir_path: the listed folder
// itself, or its path (now perhaps another folder's).
bool pin_covers(const pin& p, const std::string& dir_path, bool dir_known, const identity& dir) {
    const listed_folder& f = folders[p.folder];
    return f.path == dir_path || (dir_known && f.id == dir);
}

int open_in(int dir_fd, const std::string& name, int flags, unsigned mode) {
    int fd;
    do {
        fd = openat(dir_fd, name.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

bool entry_identity(const std::string& host_path, file_identity* id) { return identity_of(host_path, id, false); }

void unpin_all() {
    pins.clear();
    folders.clear();
    listed_dir_known = false;
}

// The entry's identity comes from the stat that listed it.
void pin_listed(const std::string& host_dir, const std::string& dos_name, const std::string& host_name,
                const entry_info& entry) {
    if (pins.size() >= MAX_PINS || dos_name == "." || dos_name == "..") return;
    if (!listed_dir_known || listed_dir != host_dir) {
        listed_dir = host_dir;
        listed_dir_known = identity_of(host_dir, &listed_dir_identity, true);
        if (!listed_dir_known) return;
        listed_folder_index = folder_of(host_dir, listed_dir_identity);
    }
    pin& p = pins.add();
    p.folder = listed_folder_index;
    p.entry = entry.identity;
    p.target = entry.target;
    p.dos_name = dos_name;
    p.host_name = host_name;
}

void pin_found(const std::string& host_dir, const std::string& dos_name, const std::string& host_name,
               const entry_info& entry) {
    identity dir;
    const bool dir_known = identity_of(host_dir, &dir, true);
    for (const pin& p : pins) {
        if (p.dos_name == dos_name && pin_covers(p, host_dir, dir_known, dir)) return;
    }
    pin_listed(host_dir, dos_name, host_name, entry);
}

bool pin_holds(const std::string& host_dir, const std::string& dos_name, const std::string& host_path) {
    if (pins.empty()) return true;
    identity dir;
    const bool dir_known = identity_of(host_dir, &dir, true);
    for (const pin& p : pins) {
        if (p.dos_name != dos_name || !pin_covers(p, host_dir, dir_known, dir)) continue;
        // Through the listed folder only, and then only the listed entry.
        identity entry;
        return dir_known && folders[p.folder].id == dir && identity_of(host_path, &entry, false) && entry == p.entry;
    }
    return true;
}

namespace {

// A folder the listing showed as an entry of its parent must still be that
// folder (or the folder the listed link led to): else a new file made in it
// would land in a folder that was never shown.
bool folder_is_listed_entry(const std::string& dir_path, bool dir_known, const identity& dir) {
    if (pins.empty() || dir_path.size() < 2) return true;
    const std::string parent = host::parent_of(dir_path);
    const std::string name = host::base_name(dir_path);
    identity parent_id;
    const bool parent_known = identity_of(parent, &parent_id, true);
    for (const pin& p : pins) {
        if (p.host_name != name || !pin_covers(p, parent, parent_known, parent_id)) continue;
        return dir_known && (dir == p.entry || (!(p.target == identity()) && dir == p.target));
    }
    return true;
}

// Finds the pin of host_name in the folder found at dir_path, if any; false
// (ENOENT) when the path leads to another folder than the one listed.
bool pin_in_folder(const std::string& dir_path, bool dir_known, const identity& dir, const std::string& host_name,
                   const pin** wanted) {
    *wanted = nullptr;
    for (const pin& p : pins) {
        if (p.host_name == host_name && pin_covers(p, dir_path, dir_known, dir)) {
            *wanted = &p;
            break;
        }
    }
    if (*wanted != nullptr && !(dir_known && folders[(*wanted)->folder].id == dir)) {
        errno = ENOENT;  // the path leads to another folder now
        return false;
    }
    return true;
}

// Opens a folder to act in: readable where it allows it, so that a rename
// in it can be synced (a folder that may only be searched is reached all
// the same), and only when it is the folder the listing showed. -1 (errno
// set) when there is none, or ENOENT when a listed folder's name leads to
// another folder now.
int open_listed_folder(const std::string& dir_path, identity* dir, bool* dir_known) {
    int dir_fd = open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0 && errno == EACCES) dir_fd = open(dir_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return -1;
    *dir_known = identity_of_fd(dir_fd, dir);
    if (!folder_is_listed_entry(dir_path, *dir_known, *dir)) {
        close(dir_fd);
        errno = ENOENT;
        return -1;
    }
    return dir_fd;
}

// Opens the folder of host_path to act in, and finds the pin of the entry's
// name, if any. -1 (errno set) when there is no folder, or when the path
// leads to another folder than the one listed.
int open_folder_of(const std::string& host_path, std::string* host_name, const pin** wanted) {
    const size_t slash = host_path.rfind('/');
    if (slash == std::string::npos || slash + 1 == host_path.size()) {
        errno = ENOENT;
        return -1;
    }
    const std::string dir_path = host::parent_of(host_path);
    *host_name = host::base_name(host_path);
    *wanted = nullptr;
    identity dir;
    bool dir_known = false;
    const int dir_fd = open_listed_folder(dir_path, &dir, &dir_known);
    if (dir_fd < 0) return -1;
    if (!pin_in_folder(dir_path, dir_known, dir, *host_name, wanted)) {
        close(dir_fd);
        return -1;
    }
    return dir_fd;
}

// The check an act makes of the entry found before: that identity, and
// the pinned one where the listing pinned the name.
entry_check check_of(const identity& expected, const pin* wanted) {
    entry_check check;
    check.found = expected;
    check.pinned = wanted != nullptr;
    if (wanted != nullptr) check.pin = wanted->entry;
    return check;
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

}  // namespace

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

int open_entry_folder(const std::string& host_path, std::string* host_name, entry_check* check) {
    const pin* wanted = nullptr;
    const int dir_fd = open_folder_of(host_path, host_name, &wanted);
    *check = check_of(identity(), wanted);
    return dir_fd;
}

pin_verdict pinned_name(const std::string& host_dir, const std::string& dos_name, std::string* host_name) {
    if (pins.empty()) return pin_verdict::none;
    const std::string name = upper_text(dos_name);
    identity dir;
    const bool dir_known = identity_of(host_dir, &dir, true);
    for (const pin& p : pins) {
        if (p.dos_name != name || !pin_covers(p, host_dir, dir_known, dir)) continue;
        identity entry;
        if (!(dir_known && folders[p.folder].id == dir) ||
            !identity_of(host::path_in(host_dir, p.host_name), &entry, false) || !(entry == p.entry)) {
            return pin_verdict::refused;
        }
        *host_name = p.host_name;
        return pin_verdict::held;
    }
    return pin_verdict::none;
}

bool name_refused(const std::string& host_dir, const std::string& dos_name) {
    std::string host_name;
    return valid_83(dos_name) && pinned_name(host_dir, dos_name, &host_name) == pin_verdict::refused;
}

namespace {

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

namespace {

// Starts a folder's record in the text handed to a child.
constexpr char FOLDER_MARK = '@';

void append_number(std::string* text, uint64_t value, char after) {
    char number[32];
    snprintf(number, sizeof number, "%" PRIu64 "%c", value, after);
    *text += number;
}

void append_identity(std::string* text, const identity& id) {
    append_number(text, id.dev, ':');
    append_number(text, id.ino, ':');
    append_number(text, id.born, ':');
}

// A host path or name may hold any byte but the zero: it goes with its length.
void append_counted(std::string* text, const std::string& value, char after) {
    append_number(text, value.size(), ':');
    *text += value;
    *text += after;
}

bool read_number(const char** p, uint64_t* value, char after) {
    if (**p < '0' || **p > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = strtoull(*p, &end, 10);
    if (errno != 0 || *end != after) return false;
    *value = n;
    *p = end + 1;
    return true;
}

bool read_identity(const char** p, identity* id) {
    return read_number(p, &id->dev, ':') && read_number(p, &id->ino, ':') && read_number(p, &id->born, ':');
}

bool read_counted(const char** p, std::string* value, char after) {
    uint64_t length = 0;
    if (!read_number(p, &length, ':')) return false;
    for (uint64_t i = 0; i < length; ++i) {
        if ((*p)[i] == 0) return false;
    }
    if ((*p)[length] != after) return false;
    value->assign(*p, length);
    *p += length + 1;
    return true;
}

bool read_dos_name(const char** p, std::string* name) {
    const char* end = std::strchr(*p, ':');
    if (end == nullptr || end == *p || end - *p > 12) return false;
    name->assign(*p, static_cast<size_t>(end - *p));
    *p = end + 1;
    return valid_83(*name);
}

}  // namespace

std::string pinned_host_name(const std::string& dos_name, const std::string& except_dir) {
    const std::string wanted = upper_text(dos_name);
    for (const pin& p : pins) {
        if (folders[p.folder].path != except_dir && upper_text(p.dos_name) == wanted) return p.host_name;
    }
    return std::string();
}

std::string pins_for_child() {
    // The folders first, each once, then the pins, each naming its folder
    // by its place in that table, so the text grows with the folder's path
    // plus the entries, never with the one times the other:
    //   @dev:ino:born:length:PATH;  for each folder;
    //   folder:NAME:dev:ino:born:dev:ino:born:length:HOST;  for each pin:
    // the name, the entry, what a link led to, the host name.
    std::string text;
    for (const listed_folder& f : folders) {
        text += FOLDER_MARK;
        append_identity(&text, f.id);
        append_counted(&text, f.path, ';');
    }
    for (const pin& p : pins) {
        append_number(&text, p.folder, ':');
        text += p.dos_name;
        text += ':';
        append_identity(&text, p.entry);
        append_identity(&text, p.target);
        append_counted(&text, p.host_name, ';');
    }
    return text;
}

void pins_from_text(const char* text) {
    unpin_all();
    if (text == nullptr) return;
    // A malformed entry ends the reading: what came before it stands. The
    // folders come before any pin, and a pin names one of them.
    const char* p = text;
    std::vector<uint32_t> read_folders;  // the table's place of each folder read
    while (*p == FOLDER_MARK && read_folders.size() < MAX_PINS) {
        ++p;
        listed_folder folder;
        if (!read_identity(&p, &folder.id) || !read_counted(&p, &folder.path, ';')) return;
        read_folders.push_back(folder_of(folder.path, folder.id));
    }
    while (*p != 0 && pins.size() < MAX_PINS) {
        pin& entry = pins.add();
        uint64_t folder = 0;
        if (!read_number(&p, &folder, ':') || folder >= read_folders.size() || !read_dos_name(&p, &entry.dos_name) ||
            !read_identity(&p, &entry.entry) || !read_identity(&p, &entry.target) ||
            !read_counted(&p, &entry.host_name, ';')) {
            pins.drop_last();
            return;
        }
        entry.folder = read_folders[folder];
    }
}

}  // namespace host_fs
