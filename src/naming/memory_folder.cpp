#include "naming/memory_folder.h"

#include "naming/names.h"

namespace host_fs {

uint64_t memory_folder::entry_named(std::string_view name) {
    if (volume_ != nullptr) return volume_->entry_named(name);
    const std::string wanted = upper_text(name);
    for (const stored& e : entries_) {
        const std::string host(std::string_view(names_).substr(e.name_at, e.name_size));
        if (upper_text(host) == wanted) return e.ino;
        const auto found = shorts_.find(host);
        if (found != shorts_.end() && upper_text(found->second) == wanted) return e.ino;
    }
    return 0;
}

bool read_whole(folder& dir, memory_folder* out) {
    if (!dir.rewind()) return false;
    folder_entry entry;
    while (dir.next(&entry)) {
        const bool directory = entry.kind == folder_entry::DIRECTORY ||
                               (entry.kind == folder_entry::ASK && dir.is_directory(entry.name));
        out->add(entry.name, directory, entry.ino);
    }
    out->ask_volume_of(&dir);
    return true;
}

}  // namespace host_fs
