#include "tovacmd/dos_files.h"

#include "dos/dos.h"
#include "host/paths.h"
#include "host_fs/exchange.h"
#include "host_fs/host_fs.h"
#include "tovacmd/messages.h"

#include <cerrno>
#include <sys/stat.h>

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

std::string host_path_for(const std::string& dir_host, const std::string& dos_name, const std::string& new_host_name) {
    const std::string existing = host_fs::lookup(dir_host, dos_name);
    if (!existing.empty()) {
        return host::path_in(dir_host, existing);
    }
    // A name the listing showed for a file that is gone or replaced is no
    // free name: a new file beside the other would be its twin.
    if (host_fs::name_refused(dir_host, dos_name)) {
        return std::string();
    }
    // An entry that holds the host name under another DOS name is not the
    // one dos_name asks for: never write over it.
    struct stat taken;
    if (!new_host_name.empty() && lstat(host::path_in(dir_host, new_host_name).c_str(), &taken) != 0 &&
        errno == ENOENT) {
        return host::path_in(dir_host, new_host_name);
    }
    return host::path_in(dir_host, host_fs::lower_text(dos_name));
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

std::vector<found_file> find_files(const host_fs::resolved& where) {
    constexpr uint8_t SKIPPED_BY_WILDCARDS = ATTR_HIDDEN | ATTR_SYSTEM;
    std::vector<found_file> found;
    if (!where.ok || where.last.empty()) {
        return found;
    }
    const bool wild = host_fs::has_wild_cards(where.last);
    host_fs::scan_directory(where.dir_host, where.dir_dos.empty(), where.last, [&](const host_fs::dos_entry& entry) {
        found_file file;
        file.dos_name = entry.dos_name;
        file.host_path = host::path_in(where.dir_host, entry.host_name);
        if (host_fs::stat_entry(file.host_path, entry.host_name, &file.info) &&
            (file.info.attr & ATTR_DIRECTORY) == 0 && !(wild && (file.info.attr & SKIPPED_BY_WILDCARDS) != 0)) {
            found.push_back(std::move(file));
        }
        return true;
    });
    return found;
}
