#include "tovacmd/dos_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "dos/dos_types.h"
#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/drives.h"
#include "host_fs/matching.h"
#include "host_fs/names.h"
#include "host_fs/paths.h"
#include "host_fs/scan.h"
#include "host_fs/search.h"
#include "tovacmd/messages.h"

namespace {

bool names_bad_drive_letter(const std::string& text) {
    return text.size() >= 2 && text[1] == ':' && host_fs::drive_number(text[0]) < 0;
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
    if (!host_fs::drive_mapped(path.where.drive)) {
        path.status = path_status::invalid_drive;
    } else if (!path.where.ok) {
        path.status = path_status::path_not_found;
    }
    return path;
}

const char* path_status_message(path_status status) {
    switch (status) {
        case path_status::ok: break;
        case path_status::invalid_drive: return MSG_INVALID_DRIVE;
        case path_status::path_not_found: return MSG_PATH_NOT_FOUND;
    }
    return "";
}

namespace {

// The host name dos_name stands for: the existing entry's (existing, "" for
// none), else new_host_name when it is given and free, else dos_name in
// lower case. An entry that holds the host name under another DOS name is
// not the one dos_name asks for: never write over it.
std::string chosen_host_name(const std::string& existing, const std::string& dos_name, const std::string& new_host_name,
                             bool new_host_name_free) {
    if (!existing.empty()) return existing;
    if (!new_host_name.empty() && new_host_name_free) return new_host_name;
    return host_fs::lower_text(dos_name);
}

}  // namespace

std::string host_path_for(const std::string& dir_host, const std::string& dos_name, const std::string& new_host_name) {
    const std::string existing = host_fs::lookup(dir_host, dos_name);
    struct stat taken;
    const bool free = existing.empty() && !new_host_name.empty() &&
                      lstat(host::path_in(dir_host, new_host_name).c_str(), &taken) != 0 && errno == ENOENT;
    return host::path_in(dir_host, chosen_host_name(existing, dos_name, new_host_name, free));
}

std::string host_path_for(const folder_names& names, const std::string& dos_name, const std::string& new_host_name,
                          bool* exists) {
    if (!names.known()) {
        *exists = true;
        return host_path_for(names.dir_host(), dos_name, new_host_name);
    }
    const std::string* existing = names.host_name_of(dos_name);
    *exists = existing != nullptr;
    if (*exists) return host::path_in(names.dir_host(), *existing);
    const bool free = !new_host_name.empty() && !names.host_name_taken(new_host_name);
    return host::path_in(names.dir_host(), chosen_host_name(std::string(), dos_name, new_host_name, free));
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
    if (path.status != path_status::ok || (!path.where.last.empty() && !is_directory_entry(path.where))) {
        return path;
    }
    const bool ends_open = text.empty() || text.back() == ':' || text.back() == '\\';
    *search = text + (ends_open ? "*.*" : "\\*.*");
    return resolve_path(*search);
}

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

std::vector<found_file> find_files(const host_fs::resolved& where) {
    // As DOS searches: an explicit name finds hidden and system files too.
    const uint8_t mask = host_fs::has_wild_cards(where.last) ? 0 : ATTR_HIDDEN | ATTR_SYSTEM;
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
