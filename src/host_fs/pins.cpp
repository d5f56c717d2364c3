// Names as they were shown. A host name's DOS name can pass to another host
// entry when the first goes away (two names that upper-case alike, or two
// that alias alike): a command typed against the listing on the screen would
// then act on a file that was never shown. So the latest listing pins each
// DOS name it returned to the host entry behind it, and an exact name looked
// up later, by tova or by the interpreter it starts, finds that entry or
// nothing.
#include <fcntl.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_fs/host_fs.h"
#include "host_fs/internal.h"

namespace host_fs {
namespace {

// An inode number is reused as soon as its file is gone; the birth time,
// where the file system keeps one, tells the new file from the old.
using identity = file_identity;

struct pin {
    identity dir;
    std::string dos_name;
    identity entry;
};

// A listing holds at most 99 entries; the bound only keeps a hostile
// environment from growing the table.
constexpr size_t MAX_PINS = 1024;
std::vector<pin> pins;

bool identity_of(const std::string& path, identity* id, bool follow) {
    struct statx st;
    if (statx(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0) {
        return false;
    }
    *id = identity_from_statx(st);
    return true;
}

// The directory of the listing being pinned, looked at once per listing.
std::string listed_dir;
identity listed_dir_identity;
bool listed_dir_known = false;

}  // namespace

void unpin_all() {
    pins.clear();
    listed_dir_known = false;
}

// The entry's identity comes from the stat that listed it.
void pin_listed(const std::string& host_dir, const std::string& dos_name, const file_identity& entry) {
    if (pins.size() >= MAX_PINS || dos_name == "." || dos_name == "..") return;
    if (!listed_dir_known || listed_dir != host_dir) {
        listed_dir = host_dir;
        listed_dir_known = identity_of(host_dir, &listed_dir_identity, true);
        if (!listed_dir_known) return;
    }
    pin p;
    p.dir = listed_dir_identity;
    p.entry = entry;
    p.dos_name = dos_name;
    pins.push_back(std::move(p));
}

bool pin_holds(const std::string& host_dir, const std::string& dos_name, const std::string& host_path) {
    if (pins.empty()) return true;
    identity dir;
    if (!identity_of(host_dir, &dir, true)) return true;
    for (const pin& p : pins) {
        if (p.dir == dir && p.dos_name == dos_name) {
            identity entry;
            return identity_of(host_path, &entry, false) && entry == p.entry;
        }
    }
    return true;
}

std::string pins_for_child() {
    std::string text;
    char number[100];
    for (const pin& p : pins) {
        snprintf(number, sizeof number, "%" PRIu64 ":%" PRIu64 ":%" PRIu64 ":", p.dir.dev, p.dir.ino, p.dir.born);
        text += number;
        text += p.dos_name;
        snprintf(number, sizeof number, ":%" PRIu64 ":%" PRIu64 ":%" PRIu64 ";", p.entry.dev, p.entry.ino,
                 p.entry.born);
        text += number;
    }
    return text;
}

void pins_from_text(const char* text) {
    pins.clear();
    if (text == nullptr) return;
    // dev:ino:born:NAME:dev:ino:born; DOS names hold neither ':' nor ';'.
    // A malformed entry ends the reading: what came before it stands.
    const char* p = text;
    while (*p != 0 && pins.size() < MAX_PINS) {
        pin entry;
        char name[13] = {};
        int used = 0;
        if (sscanf(p, "%" SCNu64 ":%" SCNu64 ":%" SCNu64 ":%12[^:;]:%" SCNu64 ":%" SCNu64 ":%" SCNu64 ";%n",
                   &entry.dir.dev, &entry.dir.ino, &entry.dir.born, name, &entry.entry.dev, &entry.entry.ino,
                   &entry.entry.born, &used) != 7 ||
            used == 0 || !valid_83(name)) {
            return;
        }
        entry.dos_name = name;
        pins.push_back(std::move(entry));
        p += used;
    }
}

}  // namespace host_fs
