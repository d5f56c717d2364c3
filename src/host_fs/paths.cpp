// DOS paths on the host, taken apart as the DOS kernel does: "X:" names a
// drive, "\" and "/" separate, no leading separator starts at the drive's
// current directory; a "." component is dropped and ".." goes up (never
// above the drive's root), both before any directory is looked at; a name
// holds at most one dot. A DOS path can so never reach outside the names it
// spells.
#include "host/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host_fs/drives.h"
#include "host_fs/drives_internal.h"
#include "host_fs/exchange.h"
#include "host_fs/paths.h"
#include "host_fs/paths_internal.h"
#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "naming/code_page.h"
#include "naming/matching.h"
#include "naming/names.h"

namespace host_fs {
namespace {

bool is_directory(const std::string& host_path) {
    struct stat st;
    return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first characters of text that fit in max bytes, a double-byte
// character never cut in two.
std::string cut_at_character(const std::string& text, size_t max) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + dos_char_size(text, end);
        if (next > max) break;
        end = next;
    }
    return text.substr(0, end);
}

// A name as DOS keeps it: the base cut to 8 bytes, the extension to 3,
// and no dot when no extension follows ("A." is A).
std::string dos_name_part(const std::string& part) {
    constexpr size_t BASE_MAX = 8;
    constexpr size_t EXT_MAX = 3;
    size_t dot = part.find('.');
    std::string base = cut_at_character(part.substr(0, dot), BASE_MAX);
    if (dot == std::string::npos || dot + 1 == part.size()) return base;
    return base + "." + cut_at_character(part.substr(dot + 1), EXT_MAX);
}

// The host name of the entry of dir whose host name typed (DOS text, not
// yet cut) spells exactly; "" when none has, or when the typed name is
// its own cut form anyway.
std::string exact_host_name(const std::string& dir, const std::string& typed, const std::string& cut) {
    if (typed == cut || has_wild_cards(typed)) return std::string();
    const std::string host = utf8_from_dos(typed);
    struct stat st;
    if (host.empty() || host.find('/') != std::string::npos || lstat(host::path_in(dir, host).c_str(), &st) != 0) {
        return std::string();
    }
    return host;
}

}  // namespace

bool walk_component(int drive, dir_steps* steps, const std::string& component, const std::string& typed) {
    if (component == ".") return true;
    if (component == "..") {
        if (steps->empty()) return false;
        steps->pop_back();
        return true;
    }
    std::string dir = host_dir_of(drive, *steps);
    const std::string exact = exact_host_name(dir, typed, component);
    std::string host = exact.empty() ? lookup(dir, component) : exact;
    if (host.empty()) return false;
    std::string path = host::path_in(dir, host);
    if (!is_directory(path)) return false;
    steps->push_back(dir_step{host, exact.empty() ? upper_text(component) : dos_name_of(dir, exact)});
    return true;
}

bool name_part_valid(std::string_view part) {
    if (part == "." || part == "..") return true;
    // These end a name where DOS's parser meets them, and a path that goes
    // on past its name's end names nothing.
    if (part.find_first_of(NAME_TERMINATORS) != std::string_view::npos) return false;
    size_t dot = part.find('.');
    return dot == std::string_view::npos || part.find('.', dot + 1) == std::string_view::npos;
}

bool split_path(const std::string& dos_path, path_parts* out) {
    std::string rest = dos_path;
    for (char& c : rest) {
        if (c == '/') c = '\\';
    }
    out->drive = -1;
    if (rest.size() >= 2 && rest[1] == ':') {
        out->drive = drive_number(rest[0]);
        if (out->drive < 0) return false;
        rest = rest.substr(2);
    }
    out->from_root = !rest.empty() && rest[0] == '\\';
    // Two separators in front of all else start a network name, which no
    // drive here serves.
    if (out->drive < 0 && rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') return false;
    if (out->from_root) rest = rest.substr(1);
    out->ups = 0;
    out->names.clear();
    out->typed.clear();
    out->ends_open = false;
    std::vector<std::string> parts = host::split_at(rest, '\\', host::empty_pieces::kept);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // An empty piece inside the path is a doubled separator, which counts
        // as one; the last is empty for a path ending in "\" (or none).
        if (part.empty()) {
            if (i + 1 == parts.size()) out->ends_open = true;
            continue;
        }
        if (!name_part_valid(part)) return false;
        if (part == ".") continue;
        if (part != "..") {
            out->names.push_back(dos_name_part(part));
            out->typed.push_back(part);
        } else if (!out->names.empty()) {
            out->names.pop_back();
            out->typed.pop_back();
        } else if (out->from_root) {
            return false;  // above the root
        } else {
            ++out->ups;
        }
    }
    return true;
}

bool walk_path(const std::string& dos_path, int* drive, dir_steps* steps, std::string* last, std::string* exact_host) {
    if (exact_host != nullptr) exact_host->clear();
    ensure_initialised();
    path_parts parts;
    if (!split_path(dos_path, &parts)) return false;
    *drive = parts.drive < 0 ? default_drive() : parts.drive;
    if (!drive_mapped(*drive)) return false;
    if (parts.from_root) {
        steps->clear();
    } else {
        *steps = current_steps(*drive);
    }
    if (parts.ups > steps->size()) return false;
    steps->resize(steps->size() - parts.ups);
    if (!is_directory(host_dir_of(*drive, *steps))) return false;
    last->clear();
    if (parts.names.empty()) {
        if (!parts.ends_open && !steps->empty()) {
            *last = steps->back().dos;
            steps->pop_back();
        }
        return true;
    }
    // Ending in a separator, the path names its last directory itself.
    const size_t walked = parts.ends_open ? parts.names.size() : parts.names.size() - 1;
    for (size_t i = 0; i < walked; ++i) {
        if (!walk_component(*drive, steps, parts.names[i], parts.typed[i])) return false;
    }
    if (!parts.ends_open) {
        *last = parts.names.back();
        if (exact_host != nullptr) {
            *exact_host = exact_host_name(host_dir_of(*drive, *steps), parts.typed.back(), parts.names.back());
        }
    }
    return true;
}

resolved resolve(const std::string& dos_path) {
    resolved r;
    dir_steps steps;
    std::string last;
    std::string exact;
    if (!walk_path(dos_path, &r.drive, &steps, &last, &exact)) return r;
    r.ok = true;
    r.dir_host = host_dir_of(r.drive, steps);
    r.dir_dos = dos_dir_of(steps);
    // A typed name that spells an entry's host name names that entry, by
    // its DOS name from here on.
    if (!exact.empty()) last = dos_name_of(r.dir_host, exact);
    r.last = last;
    if (last.empty() || has_wild_cards(last)) return r;
    std::string host = exact.empty() ? lookup(r.dir_host, last) : exact;
    if (!host.empty()) {
        r.host_path = host::path_in(r.dir_host, host);
        r.exists = true;
    } else if (valid_83(last) && !name_refused(r.dir_host, last)) {
        // Only a valid DOS name may stand for a new entry, so that no
        // host path is ever made of characters DOS would refuse; and never
        // one that a host entry holds already (one whose name no longer
        // is the one shown), nor a name shown for a file that is gone.
        std::string fresh = host::path_in(r.dir_host, lower_text(last));
        struct stat st;
        if (lstat(fresh.c_str(), &st) != 0) r.host_path = fresh;
    }
    return r;
}

bool locate_search(const std::string& dos_pattern, search_dir* out) {
    dir_steps steps;
    std::string exact;
    if (!walk_path(dos_pattern, &out->drive, &steps, &out->last, &exact)) return false;
    out->host_dir = host_dir_of(out->drive, steps);
    out->is_root = steps.empty();
    if (!exact.empty()) out->last = dos_name_of(out->host_dir, exact);
    return true;
}

bool change_dir(const std::string& dos_path) {
    int drive;
    dir_steps steps;
    std::string last;
    std::string exact;
    if (!walk_path(dos_path, &drive, &steps, &last, &exact)) return false;
    if (!exact.empty()) {
        const std::string dir = host_dir_of(drive, steps);
        if (!is_directory(host::path_in(dir, exact))) return false;
        steps.push_back(dir_step{exact, dos_name_of(dir, exact)});
    } else if (!last.empty() && !walk_component(drive, &steps, last, last)) {
        return false;
    }
    if (access(host_dir_of(drive, steps).c_str(), X_OK) != 0) return false;
    set_current_steps(drive, steps);
    return true;
}

}  // namespace host_fs
