// The search over a scan: each entry stat'ed once, filtered by the
// attribute mask as DOS does, and pinned when the search is a listing.
#include "host_fs/search.h"

#include <sys/stat.h>

#include <cerrno>

#include "dos_vocabulary/dos_types.h"
#include "host_fs/drives.h"
#include "host_fs/entry_names.h"
#include "host_fs/pins.h"
#include "host_fs/stamps.h"
#include "naming/matching.h"

namespace host_fs {
namespace {

constexpr size_t LABEL_BASE = 8;
constexpr uint8_t SHOWN_ONLY_ON_REQUEST = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

// A label of more than eight characters shows its last three as an extension.
std::string label_as_name(const std::string& label) {
    if (label.size() <= LABEL_BASE) return label;
    return label.substr(0, LABEL_BASE) + "." + label.substr(LABEL_BASE);
}

// A name without wild cards that matches no DOS name of the folder, but that
// the latest listing showed elsewhere, stands for the listed file's host
// name, as a copy named by its source does: where the folder holds that
// host name under another DOS name, that entry is the one found.
bool found_by_listed_host_name(const std::string& dir_host, const std::string& path_prefix, const std::string& dos_name,
                               uint8_t mask, search_entry* entry) {
    const std::string host_name = pinned_host_name(dos_name, dir_host);
    if (host_name.empty()) return false;
    entry->host_path = path_prefix + host_name;
    if (!stat_entry(entry->host_path, host_name, &entry->info)) return false;
    if (entry->info.attr & SHOWN_ONLY_ON_REQUEST & ~mask) return false;
    entry->dos_name = entry_dos_name(dir_host, host_name);
    entry->host_name = host_name;
    return !entry->dos_name.empty();
}

// Whether a directory that failed to open is there all the same, and only
// the means to read it are short.
bool unreadable(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM || error == EIO; }

}  // namespace

void search::end() {
    scan_ = name_scan();
    label_.clear();
    listing_ = false;
    pins_found_ = false;
}

search_status search::first(const std::string& dos_pattern, uint8_t attr_mask, search_pins pins, search_entry* entry) {
    end();
    // Only the directories are walked here: the scan itself finds the last
    // component, so a name without wild cards costs one pass, not two.
    search_dir place;
    if (!locate_search(dos_pattern, &place)) return search_status::path_not_found;
    return first(place, attr_mask, pins, entry);
}

search_status search::first(const search_dir& place, uint8_t attr_mask, search_pins pins, search_entry* entry) {
    end();
    error_ = 0;
    const std::string& last = place.last;
    if (last.empty()) return search_status::no_more;
    dir_host_ = place.host_dir;
    path_prefix_ = dir_host_ == "/" ? "/" : dir_host_ + "/";
    mask_ = attr_mask;
    is_root_ = place.is_root;
    handed_ = 0;
    // A new listing replaces what the screen shows, and so the pins.
    listing_ = pins == search_pins::listing && has_wild_cards(last);
    if (listing_) unpin_all();
    // What an exact search shows (the update's target, judged older) is
    // pinned too: a command started on that verdict acts on that file or
    // on none.
    pins_found_ = pins == search_pins::listing && !listing_;
    // Only the root holds the label.
    if ((attr_mask & ATTR_VOLUME) && place.is_root) {
        const std::string label = label_as_name(drive_label(place.drive));
        if (!label.empty() && pattern_matches(last, label)) label_ = label;
    }
    // As DOS: the volume-label bit alone asks for the label and nothing else.
    if (attr_mask != ATTR_VOLUME) {
        errno = 0;
        scan_ = one_pass_ ? name_scan(dir_host_, place.is_root, last, name_scan::whole_t{})
                          : name_scan(dir_host_, place.is_root, last);
        if (!scan_ && label_.empty()) {
            error_ = errno;
            end();
            return unreadable(error_) ? search_status::read_failed : search_status::path_not_found;
        }
    }
    if (next(entry)) return search_status::found;
    // The machine's find of one exact name; the search has ended either way,
    // so Find Next finds no more.
    if (pins == search_pins::listing && !has_wild_cards(last) && attr_mask != ATTR_VOLUME) {
        if (found_by_listed_host_name(dir_host_, path_prefix_, last, attr_mask, entry)) {
            pin_found(dir_host_, entry->dos_name, entry->host_name, entry->info);
            return search_status::found;
        }
    }
    return search_status::no_more;
}

bool search::next(search_entry* entry) {
    if (!label_.empty()) {
        entry->info = entry_info();
        struct stat st;
        if (stat(dir_host_.c_str(), &st) == 0) stamp_from_time(st.st_mtime, &entry->info.date, &entry->info.time);
        entry->info.attr = ATTR_VOLUME;
        entry->dos_name = label_;
        entry->host_name.clear();
        entry->host_path = dir_host_;
        label_.clear();
        return true;
    }
    dos_entry found;
    while (scan_.next(&found)) {
        // Every entry found is looked at through its path, built in one
        // buffer that already holds the directory and its slash.
        if (found.host_name == ".") {
            entry->host_path = dir_host_;
        } else {
            entry->host_path = path_prefix_;
            entry->host_path += found.host_name;
        }
        if (!stat_entry(entry->host_path, found.host_name, &entry->info))
            continue;  // gone since the directory was read
        // As in a DOS directory, "." and ".." are plain directories.
        if (found.host_name == "." || found.host_name == "..") entry->info.attr = ATTR_DIRECTORY;
        if (entry->info.attr & SHOWN_ONLY_ON_REQUEST & ~mask_) continue;
        if (listing_) {
            pin_listed(dir_host_, found.dos_name, found.host_name, entry->info);
        } else if (pins_found_) {
            pin_found(dir_host_, found.dos_name, found.host_name, entry->info);
        }
        entry->dos_name = std::move(found.dos_name);
        entry->host_name = std::move(found.host_name);
        ++handed_;
        return true;
    }
    end();
    return false;
}

uint32_t search::count_rest() {
    label_.clear();
    // A mask that shows every kind of entry decides nothing: the names do.
    const bool by_name = (SHOWN_ONLY_ON_REQUEST & ~mask_) == 0;
    size_t entries = 0;
    if (by_name && scan_.entries_when_all_match(&entries)) {
        // Every entry matches ("*.*"): the folder's entries as the listing's
        // own reading of it found them, less those handed on; none is named.
        const size_t total = entries + (is_root_ ? 0 : 2);
        end();
        return total > handed_ ? static_cast<uint32_t>(total - handed_) : 0;
    }
    // Another pattern: the entries it matches counted in one read, without
    // naming those whose host name decides their DOS name.
    if (by_name && scan_.entries_matching(&entries)) {
        end();
        return entries > handed_ ? static_cast<uint32_t>(entries - handed_) : 0;
    }
    uint32_t count = 0;
    dos_entry found;
    search_entry entry;
    while (scan_.next(&found)) {
        if (!by_name) {
            entry.host_path = found.host_name == "." ? dir_host_ : path_prefix_ + found.host_name;
            if (!stat_entry(entry.host_path, found.host_name, &entry.info)) continue;
            if (found.host_name == "." || found.host_name == "..") entry.info.attr = ATTR_DIRECTORY;
            if (entry.info.attr & SHOWN_ONLY_ON_REQUEST & ~mask_) continue;
        }
        ++count;
    }
    end();
    return count;
}

}  // namespace host_fs
