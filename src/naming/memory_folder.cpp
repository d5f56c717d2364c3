#include "naming/memory_folder.h"

#include "naming/names.h"

namespace host_fs {

uint64_t memory_folder::entry_named(std::string_view name) {
    const std::string wanted = upper_text(name);
    for (const stored& e : entries_) {
        const std::string host(std::string_view(names_).substr(e.name_at, e.name_size));
        if (upper_text(host) == wanted) return e.ino;
        const auto found = shorts_.find(host);
        if (found != shorts_.end() && upper_text(found->second) == wanted) return e.ino;
    }
    return 0;
}

}  // namespace host_fs
