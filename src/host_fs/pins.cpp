// Names as they were shown. A host name's DOS name can pass to another host
// entry when the first goes away (two names that upper-case alike, or two
// that alias alike): a command typed against the listing on the screen would
// then act on a file that was never shown. So the latest listing pins each
// DOS name it returned to the host entry behind it, and an exact name looked
// up later, by tova or by the interpreter it starts, finds that entry or
// nothing. The folder is pinned too, with the path it was listed by: when
// another folder (or a link to one) has taken that path, a pinned name found
// there is not the one shown either. Here: the table of pins, the checks a
// name and a folder to act in must pass against it, and its text for a
// child (TOVA_PINS). The acts themselves are in files.cpp.
#include "host_fs/pins.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/child_text.h"
#include "host_fs/exchange.h"
#include "host_fs/identity.h"
#include "host_fs/identity_internal.h"
#include "host_fs/pins_internal.h"
#include "naming/names.h"

namespace host_fs {
namespace {

using identity = file_identity;

// The folders the pins were found in: one listing reads one, so a pin
// refers to its folder rather than holding the path again.
struct listed_folder {
    std::string path;  // the host path the listing read
    identity id;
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

}  // namespace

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

}  // namespace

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

entry_check check_of(const identity& expected, const pin* wanted) {
    entry_check check;
    check.found = expected;
    check.pinned = wanted != nullptr;
    if (wanted != nullptr) check.pin = wanted->entry;
    return check;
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

// Starts a folder's record in the text handed to a child.
constexpr char FOLDER_MARK = '@';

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
