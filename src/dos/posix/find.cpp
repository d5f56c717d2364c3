// Find First / Find Next on the host. The search itself lives here (an open
// host_fs scan); the find buffer's state bytes only carry the search's
// number, so a buffer from an older search finds nothing more.
#include <sys/stat.h>

#include <cstring>

#include "dos/dos.h"
#include "host_fs/exchange.h"
#include "host_fs/host_fs.h"

namespace {

constexpr int NO_MORE_FILES = 18;
constexpr int PATH_NOT_FOUND = 3;
constexpr size_t LABEL_BASE = 8;
constexpr uint8_t SHOWN_ONLY_ON_REQUEST = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

struct search_state {
    uint32_t number = 0;
    host_fs::name_scan scan;
    std::string dir_host;
    uint8_t mask = 0;
    std::string label;  // the volume label entry still to give, in its 8.3 form
    std::string path;   // the directory's host path and "/", then the last entry's name
    size_t path_prefix = 0;
    bool listing = false;  // a pattern with wild cards: its entries are pinned
};

dos_find_buffer* dta = nullptr;
search_state search;
uint32_t last_number = 0;

void end_search() { search = search_state(); }

std::string label_as_name(const std::string& label) {
    if (label.size() <= LABEL_BASE) return label;
    return label.substr(0, LABEL_BASE) + "." + label.substr(LABEL_BASE);
}

void write_found_entry(const std::string& name, uint8_t attr, const host_fs::entry_info& info) {
    std::memcpy(dta->state, &search.number, sizeof search.number);
    dta->attr = attr;
    dta->time = info.time;
    dta->date = info.date;
    dta->size = static_cast<uint32_t>(info.size);
    dta->size_high = static_cast<uint32_t>(info.size >> 32);
    std::memset(dta->name, 0, sizeof dta->name);
    std::memcpy(dta->name, name.data(), name.size() < sizeof dta->name ? name.size() : sizeof dta->name - 1);
}

// The host path of an entry of the search's directory. Every entry found is
// looked at through it, so it is built in one buffer that already holds the
// directory and its slash.
const std::string& entry_path(const std::string& host_name) {
    if (host_name == ".") return search.dir_host;
    search.path.resize(search.path_prefix);
    search.path += host_name;
    return search.path;
}

int next_entry() {
    if (!search.label.empty()) {
        host_fs::entry_info info;
        struct stat st;
        if (stat(search.dir_host.c_str(), &st) == 0) {
            host_fs::stamp_from_time(st.st_mtime, &info.date, &info.time);
        }
        write_found_entry(search.label, ATTR_VOLUME, info);
        search.label.clear();
        return 0;
    }
    host_fs::dos_entry entry;
    while (search.scan.next(&entry)) {
        host_fs::entry_info info;
        const std::string& path = entry_path(entry.host_name);
        if (!host_fs::stat_entry(path, entry.host_name, &info)) {
            continue;  // gone since the directory was read
        }
        if (entry.host_name == "." || entry.host_name == "..") info.attr = ATTR_DIRECTORY;
        if (info.attr & SHOWN_ONLY_ON_REQUEST & ~search.mask) continue;
        if (search.listing) {
            host_fs::pin_listed(search.dir_host, entry.dos_name, entry.host_name, info);
        } else {
            host_fs::pin_found(search.dir_host, entry.dos_name, entry.host_name, info);
        }
        write_found_entry(entry.dos_name, info.attr, info);
        return 0;
    }
    end_search();
    return NO_MORE_FILES;
}

}  // namespace

void dos_set_dta(dos_find_buffer* buffer) { dta = buffer; }

int dos_find_first(const char* pattern, uint8_t attr_mask) {
    end_search();
    if (!dta) return NO_MORE_FILES;
    // Only the directories are walked here: the scan itself finds the last
    // component, so a name without wild cards costs one pass, not two.
    host_fs::search_dir place;
    if (!host_fs::locate_search(pattern, &place)) return PATH_NOT_FOUND;
    const std::string& last = place.last;
    if (last.empty()) return NO_MORE_FILES;
    search.number = ++last_number;
    search.dir_host = place.host_dir;
    search.path = search.dir_host == "/" ? "/" : search.dir_host + "/";
    search.path_prefix = search.path.size();
    search.mask = attr_mask;
    // A new listing replaces what the screen shows, and so the pins.
    search.listing = host_fs::has_wild_cards(last);
    if (search.listing) host_fs::unpin_all();
    // Only the root holds the label.
    if ((attr_mask & ATTR_VOLUME) && place.is_root) {
        const std::string label = label_as_name(host_fs::drive_label(place.drive));
        if (!label.empty() && host_fs::pattern_matches(last, label)) search.label = label;
    }
    // As DOS: the volume-label bit alone asks for the label and nothing else.
    if (attr_mask != ATTR_VOLUME) {
        search.scan = host_fs::name_scan(search.dir_host, place.is_root, last);
        if (!search.scan && search.label.empty()) {
            end_search();
            return PATH_NOT_FOUND;
        }
    }
    return next_entry();
}

int dos_find_next() {
    if (!dta || search.number == 0) return NO_MORE_FILES;
    uint32_t number;
    std::memcpy(&number, dta->state, sizeof number);
    if (number != search.number) return NO_MORE_FILES;
    return next_entry();
}
