// DOS paths on the host: "X:" names a drive, "\" separates, no leading "\"
// starts at the drive's current directory. "/" is an ordinary (invalid)
// character, so a DOS path can never reach outside the names it spells.
#include <sys/stat.h>
#include <unistd.h>

#include "host/paths.h"
#include "host_fs/host_fs.h"
#include "host_fs/internal.h"

namespace host_fs {
namespace {

bool is_directory(const std::string& host_path) {
    struct stat st;
    return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool walk_component(int drive, dir_steps* steps, const std::string& component) {
    if (component == ".") return true;
    if (component == "..") {
        if (steps->empty()) return false;
        steps->pop_back();
        return true;
    }
    std::string dir = host_dir_of(drive, *steps);
    std::string host = lookup(dir, component);
    if (host.empty()) return false;
    std::string path = host::path_in(dir, host);
    if (!is_directory(path)) return false;
    steps->push_back(dir_step{host, upper_text(component)});
    return true;
}

bool walk_path(const std::string& dos_path, int* drive, dir_steps* steps, std::string* last) {
    ensure_initialised();
    std::string rest = dos_path;
    *drive = default_drive();
    if (rest.size() >= 2 && rest[1] == ':') {
        *drive = drive_number(rest[0]);
        if (*drive < 0) return false;
        rest = rest.substr(2);
    }
    if (!drive_mapped(*drive)) return false;
    if (!rest.empty() && rest[0] == '\\') {
        steps->clear();
        rest = rest.substr(1);
    } else {
        *steps = current_steps(*drive);
    }
    if (!is_directory(host_dir_of(*drive, *steps))) return false;
    std::vector<std::string> parts = host::split_at(rest, '\\', host::empty_pieces::kept);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].empty() || !walk_component(*drive, steps, parts[i])) return false;
    }
    *last = parts.back();
    if (*last == "." || *last == "..") {
        if (!walk_component(*drive, steps, *last)) return false;
        last->clear();
    }
    return true;
}

resolved resolve(const std::string& dos_path) {
    resolved r;
    dir_steps steps;
    std::string last;
    if (!walk_path(dos_path, &r.drive, &steps, &last)) return r;
    r.ok = true;
    r.dir_host = host_dir_of(r.drive, steps);
    r.dir_dos = dos_dir_of(steps);
    r.last = last;
    if (last.empty() || has_wild_cards(last)) return r;
    std::string host = lookup(r.dir_host, last);
    if (!host.empty()) {
        r.host_path = host::path_in(r.dir_host, host);
        r.exists = true;
    } else if (valid_83(last)) {
        // Only a valid DOS name may stand for a new entry, so that no
        // host path is ever made of characters DOS would refuse; and never
        // one that a host entry holds already (one whose name no longer
        // is the one shown).
        std::string fresh = host::path_in(r.dir_host, lower_text(last));
        struct stat st;
        if (lstat(fresh.c_str(), &st) != 0) r.host_path = fresh;
    }
    return r;
}

bool locate_search(const std::string& dos_pattern, search_dir* out) {
    dir_steps steps;
    if (!walk_path(dos_pattern, &out->drive, &steps, &out->last)) return false;
    out->host_dir = host_dir_of(out->drive, steps);
    out->is_root = steps.empty();
    return true;
}

bool change_dir(const std::string& dos_path) {
    int drive;
    dir_steps steps;
    std::string last;
    if (!walk_path(dos_path, &drive, &steps, &last)) return false;
    if (!last.empty() && !walk_component(drive, &steps, last)) return false;
    if (access(host_dir_of(drive, steps).c_str(), X_OK) != 0) return false;
    set_current_steps(drive, steps);
    return true;
}

}  // namespace host_fs
