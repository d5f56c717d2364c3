#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>

#include "naming/listing_order_internal.h"

namespace host_fs {
namespace {

unsigned char folded(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

bool is_dot_name(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// A directory, or a link to one, as the attributes count it. The folder's
// own record says so for most entries without a call.
bool lists_as_directory(DIR* dir, const dirent* d) {
    if (d->d_type == DT_DIR) return true;
    if (d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirfd(dir), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

struct later_first {
    bool operator()(const listed_key& a, const listed_key& b) const {
        return compare_listed(a.directory, a.host_name, b.directory, b.host_name) < 0;
    }
};

}  // namespace

int compare_listed(bool a_directory, std::string_view a, bool b_directory, std::string_view b) {
    if (a_directory != b_directory) return a_directory ? -1 : 1;
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]) ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

bool first_listed(const std::string& host_dir, const listed_key* after, size_t limit, const listed_filter& wanted,
                  std::vector<listed_key>* out, size_t* read) {
    out->clear();
    DIR* dir = opendir(host_dir.c_str());
    if (dir == nullptr) return false;
    // The best `limit` so far as a heap, the one listed last on top: an
    // entry that does not come before it is passed over without a copy.
    // Its records, and the room of their names, are kept from one listing
    // to the next and written over, so that a refresh after a refresh takes
    // no memory anew and leaves none scattered.
    static std::vector<listed_key> best;
    size_t count = 0;
    const later_first order;
    size_t entries = 0;
    while (const dirent* d = readdir(dir)) {
        if (is_dot_name(d->d_name)) continue;
        ++entries;
        if (limit == 0) continue;
        const std::string_view name = d->d_name;
        const bool directory = lists_as_directory(dir, d);
        if (after != nullptr && compare_listed(directory, name, after->directory, after->host_name) <= 0) continue;
        if (count == limit && compare_listed(directory, name, best.front().directory, best.front().host_name) >= 0) {
            continue;
        }
        if (!wanted(name, d->d_ino)) continue;
        if (count == limit) std::pop_heap(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(count--), order);
        if (count == best.size()) best.emplace_back();
        best[count].directory = directory;
        best[count].host_name.assign(name);
        ++count;
        std::push_heap(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(count), order);
    }
    closedir(dir);
    if (read != nullptr) *read = entries;
    std::sort_heap(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(count), order);
    out->resize(count);
    for (size_t i = 0; i < count; ++i) {
        (*out)[i].directory = best[i].directory;
        (*out)[i].host_name.assign(best[i].host_name);
    }
    return true;
}

}  // namespace host_fs
