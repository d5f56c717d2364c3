#include "tovacmd/dos_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "dos_vocabulary/dos_types.h"
#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/drives.h"
#include "host_fs/exchange.h"
#include "host_fs/paths.h"
#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "host_fs/search.h"
#include "naming/matching.h"
#include "naming/names.h"
#include "tovacmd/messages.h"

namespace {

bool names_bad_drive_letter(const std::string& text) {
    return text.size() >= 2 && text[1] == ':' && host_fs::drive_number(text[0]) < 0;
}

bool has_drive(const std::string& text) { return text.size() >= 2 && text[1] == ':'; }

// Where the last name of a path begins: after its last separator, or after
// the drive.
size_t last_name_start(const std::string& text) {
    const size_t separator = text.find_last_of("\\/");
    if (separator != std::string::npos) return separator + 1;
    return has_drive(text) ? 2 : 0;
}

// A name with a second dot ("A.B.C", "*.*.*", "A.."), which no entry can
// have; "." and ".." are directories.
bool has_second_dot(const std::string& name) {
    if (name == "." || name == "..") return false;
    const size_t dot = name.find('.');
    return dot != std::string::npos && name.find('.', dot + 1) != std::string::npos;
}

// Why a path the host could not take apart fails, as DOS tells it: a drive
// that is not there, a last name no file can have in a directory that is
// there, or else a path that leads nowhere ("\..", a missing folder).
dos_path failed_path(const std::string& text) {
    dos_path path;
    const int drive = has_drive(text) ? host_fs::drive_number(text[0]) : host_fs::default_drive();
    if (!host_fs::drive_mapped(drive)) {
        path.status = path_status::invalid_drive;
        return path;
    }
    path.status = path_status::path_not_found;
    const size_t start = last_name_start(text);
    const std::string name = text.substr(start);
    if (!has_second_dot(name)) return path;
    host_fs::resolved folder = host_fs::resolve(text.substr(0, start) + "*.*");
    if (!folder.ok) return path;
    folder.last = name;
    path.where = folder;
    path.status = path_status::name_not_found;
    return path;
}

}  // namespace

bool is_drive_only(const std::string& text) {
    return text.size() == 2 && text[1] == ':' && host_fs::drive_number(text[0]) >= 0;
}

dos_path resolve_path(const std::string& text) {
    dos_path path;
    if (names_bad_drive_letter(text)) {
        path.status = path_status::invalid_drive;
        return path;
    }
    path.where = host_fs::resolve(text);
    if (!path.where.ok) return failed_path(text);
    if (!host_fs::drive_mapped(path.where.drive)) path.status = path_status::invalid_drive;
    return path;
}

const char* path_status_message(path_status status) {
    switch (status) {
        case path_status::ok: break;
        case path_status::invalid_drive: return MSG_INVALID_DRIVE;
        case path_status::path_not_found: return MSG_PATH_NOT_FOUND;
        case path_status::name_not_found: return MSG_FILE_NOT_FOUND;
    }
    return "";
}

namespace {

// The host name dos_name stands for: the existing entry's (existing, "" for
// none); none when the listing showed that name for a file that is gone or
// replaced (refused), for a new file beside the other would be its twin;
// else the source's host name when given, even where an entry holds it
// under another DOS name (a volume's own short name, an alias moved by a
// clash): that file is the target, never a twin made beside it; else
// dos_name in lower case.
std::string chosen_host_name(const std::string& existing, bool refused, const std::string& dos_name,
                             const std::string& new_host_name) {
    if (!existing.empty()) return existing;
    if (refused) return std::string();
    if (!new_host_name.empty()) return new_host_name;
    return host_fs::lower_text(dos_name);
}

}  // namespace

std::string host_path_for(const std::string& dir_host, const std::string& dos_name, const std::string& new_host_name) {
    const std::string existing = host_fs::lookup(dir_host, dos_name);
    const bool refused = existing.empty() && host_fs::name_refused(dir_host, dos_name);
    const std::string chosen = chosen_host_name(existing, refused, dos_name, new_host_name);
    return chosen.empty() ? std::string() : host::path_in(dir_host, chosen);
}

std::string host_path_for(const folder_names& names, const std::string& dos_name, const std::string& new_host_name,
                          bool* exists) {
    if (!names.known()) {
        *exists = true;
        return host_path_for(names.dir_host(), dos_name, new_host_name);
    }
    bool refused = false;
    const std::string existing = names.host_name_of(dos_name, &refused);
    const std::string chosen = chosen_host_name(existing, refused, dos_name, new_host_name);
    *exists = !existing.empty() || (!chosen.empty() && names.host_name_taken(chosen));
    return chosen.empty() ? std::string() : host::path_in(names.dir_host(), chosen);
}

bool entry_info_of(const std::string& host_path, host_fs::entry_info* info) {
    return host_fs::stat_entry(host_path, host::base_name(host_path), info);
}

bool is_directory_entry(const host_fs::resolved& where) {
    host_fs::entry_info info;
    return where.exists && entry_info_of(where.host_path, &info) && (info.attr & ATTR_DIRECTORY) != 0;
}

dos_path resolve_search(const std::string& text, std::string* search) {
    dos_path path = resolve_path(text);
    *search = text;
    // An empty last component counts as a directory without a look at the disk. On this return
    // *search still holds the text as typed.
    if (path.status != path_status::ok || (!path.where.last.empty() && !is_directory_entry(path.where))) {
        return path;
    }
    // "C:\DOS" needs a separator and becomes "C:\DOS\*.*", while "C:" becomes "C:*.*": a backslash
    // there would search the root instead of the drive's current directory.
    const bool ends_open = text.empty() || text.back() == ':' || text.back() == '\\';
    *search = text + (ends_open ? "*.*" : "\\*.*");
    return resolve_path(*search);
}

// Compares device and inode, so hard links and links followed to one file match; a path that
// cannot be examined matches nothing.
bool same_host_entry(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

host_fs::search_status search_first(const host_fs::resolved& where, uint8_t attr_mask, host_fs::search* search,
                                    host_fs::search_entry* entry) {
    if (!where.ok) return host_fs::search_status::path_not_found;
    host_fs::search_dir place;
    place.drive = where.drive;
    place.host_dir = where.dir_host;
    place.is_root = where.dir_dos.empty();
    place.last = where.last;
    return search->first(place, attr_mask, host_fs::search_pins::kept, entry);
}

std::vector<found_file> find_files(const host_fs::resolved& where, bool hidden_too) {
    // As DOS's COMMAND searches for DEL, COPY and REN: only ordinary files,
    // by an exact name as by wild cards.
    const uint8_t mask = hidden_too ? ATTR_HIDDEN | ATTR_SYSTEM : 0;
    std::vector<found_file> found;
    host_fs::search search;
    search.in_one_pass();
    host_fs::search_entry entry;
    bool more = search_first(where, mask, &search, &entry) == host_fs::search_status::found;
    for (; more; more = search.next(&entry)) {
        found.push_back(found_file{entry.dos_name, entry.host_path, entry.info});
    }
    return found;
}
