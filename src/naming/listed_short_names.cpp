// Which entries of a pass are listed under the volume's short names.
#include "naming/listed_short_names.h"

#include <cstring>

namespace host_fs {

void volume_short::read_from(folder& dir, std::string_view host_name) {
    if (read) return;
    read = true;
    std::string raw;
    if (!dir.raw_short_name(host_name, &raw)) return;
    // A name of another form could be one this scan gives another entry.
    name_info info;
    classify_name(raw, &info);  // upper-cased as any host name is
    if (info.natural_size == 0 || !short_name_form(info.natural_name())) return;
    std::memcpy(text, info.natural, info.natural_size);
    size = info.natural_size;
    key = info.natural_packed;
}

bool short_may_match(const pass_request& request, std::string_view host_name, uint64_t ino, volume_short* shorts) {
    if (request.exact && (request.short_named_ino == 0 || ino != request.short_named_ino)) return false;
    shorts->read_from(*request.dir, host_name);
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

void short_formed_names::recheck_if_needed(folder& dir, const std::vector<natural_key>& wanted) {
    if (!overflowed_) return;
    flat_map<natural_key, uint8_t> wanted_names;
    for (const natural_key& key : wanted) wanted_names.try_emplace(key);
    if (!dir.rewind()) {
        names_ = wanted_names;
        return;
    }
    names_ = flat_map<natural_key, uint8_t>();
    name_info info;
    folder_entry d;
    while (dir.next(&d)) {
        classify_name(d.name, &info);
        if (info.natural_size != 0 && wanted_names.find(info.natural_packed) != nullptr) {
            names_.try_emplace(info.natural_packed);
        }
    }
}

bool short_name_form(std::string_view dos_name) {
    const std::string_view base = dos_name.substr(0, dos_name.find('.'));
    const size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos || tilde + 1 == base.size()) return false;
    for (size_t i = tilde + 1; i < base.size(); ++i) {
        if (base[i] < '0' || base[i] > '9') return false;
    }
    return true;
}

}  // namespace host_fs
