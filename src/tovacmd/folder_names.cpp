#include "tovacmd/folder_names.h"

#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "naming/names.h"

bool folder_names::read(const std::string& dir_host) {
    dir_host_ = dir_host;
    by_dos_name_.clear();
    host_names_.clear();
    // The root lists no "." and "..", which name no file anyway. One pass
    // over the folder, however large.
    host_fs::name_scan scan(dir_host, true, "*.*", host_fs::name_scan::whole_t{});
    known_ = static_cast<bool>(scan);
    host_fs::dos_entry entry;
    while (scan.next(&entry)) {
        host_names_.insert(entry.host_name);
        by_dos_name_.emplace(std::move(entry.dos_name), std::move(entry.host_name));
    }
    return known_;
}

std::string folder_names::host_name_of(const std::string& dos_name, bool* refused) const {
    const std::string key = host_fs::upper_text(dos_name);
    *refused = false;
    // As an exact lookup finds it: a name the listing showed by its pin,
    // even where another entry has since come to spell it.
    std::string pinned;
    switch (host_fs::pinned_name(dir_host_, key, &pinned)) {
        case host_fs::pin_verdict::held: return pinned;
        case host_fs::pin_verdict::refused: *refused = host_fs::valid_83(key); return std::string();
        case host_fs::pin_verdict::none: break;
    }
    const auto found = by_dos_name_.find(key);
    return found == by_dos_name_.end() ? std::string() : found->second;
}

bool folder_names::host_name_taken(const std::string& host_name) const { return host_names_.count(host_name) != 0; }

void folder_names::added(const std::string& dos_name, const std::string& host_name) {
    host_names_.insert(host_name);
    by_dos_name_[host_fs::upper_text(dos_name)] = host_name;
}

void folder_names::removed(const std::string& dos_name) {
    const auto found = by_dos_name_.find(host_fs::upper_text(dos_name));
    if (found == by_dos_name_.end()) return;
    host_names_.erase(found->second);
    by_dos_name_.erase(found);
}
