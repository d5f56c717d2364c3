// Which entries of a pass are listed under the volume's short names.
#include "naming/listed_short_names.h"

#include <dirent.h>

#include <cstring>

namespace host_fs {

void volume_short::read_from(const std::string& host_dir, std::string_view host_name) {
    if (read) return;
    read = true;
    name_info info;
    if (!volume_short_name(host_dir, host_name, &info)) return;
    std::memcpy(text, info.natural, info.natural_size);
    size = info.natural_size;
    key = info.natural_packed;
}

bool short_may_match(const pass_request& request, std::string_view host_name, uint64_t ino, volume_short* shorts) {
    if (request.exact && (request.short_named_ino == 0 || ino != request.short_named_ino)) return false;
    shorts->read_from(request.host_dir, host_name);
    if (shorts->size == 0) return false;
    fcb_name name;
    name_to_fcb(shorts->name(), &name);
    return fcb_matches(request.pattern, name);
}

void short_formed_names::note(const name_info& info) {
    if (!short_name_form(info.natural_name()) || names_.find(info.natural_packed) != nullptr) return;
    if (names_.items().size() >= KEPT) {
        overflowed_ = true;
        return;
    }
    names_.try_emplace(info.natural_packed);
}

void short_formed_names::recheck_if_needed(const std::string& host_dir, const std::vector<natural_key>& wanted) {
    if (!overflowed_) return;
    flat_map<natural_key, uint8_t> wanted_names;
    for (const natural_key& key : wanted) wanted_names.try_emplace(key);
    DIR* dir = opendir(host_dir.c_str());
    if (!dir) {
        names_ = wanted_names;
        return;
    }
    names_ = flat_map<natural_key, uint8_t>();
    name_info info;
    while (dirent* d = readdir(dir)) {
        if (is_dot_entry(d->d_name)) continue;
        classify_name(d->d_name, &info);
        if (info.natural_size != 0 && wanted_names.find(info.natural_packed) != nullptr) {
            names_.try_emplace(info.natural_packed);
        }
    }
    closedir(dir);
}

}  // namespace host_fs
