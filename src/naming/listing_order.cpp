// The listing order, and the first entries of a folder in it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "naming/listing_order_internal.h"

namespace host_fs {
namespace {

unsigned char folded(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}


// Eight bytes with the ASCII lower-case letters in upper case, at once:
// a byte's high bit marks it a letter from a to z, and 0x20 is taken away.
uint64_t folded8(const char* bytes) {
    constexpr uint64_t HIGH = 0x8080808080808080ull;
    uint64_t x;
    std::memcpy(&x, bytes, sizeof x);
    const uint64_t low7 = x & ~HIGH;
    const uint64_t from_a = low7 + 0x1F1F1F1F1F1F1F1Full;  // high bit where >= 'a'
    const uint64_t past_z = low7 + 0x0505050505050505ull;  // high bit where > 'z'
    const uint64_t lower = from_a & ~past_z & ~x & HIGH;
    return x - (lower >> 2);
}

// The eight bytes as a number that compares as they do, the first the highest.
uint64_t in_order(uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
    return word;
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
    // Every entry of a folder is held against the screen's last one, and
    // names of one folder share long beginnings: eight bytes at a time.
    size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        const uint64_t fa = folded8(a.data() + i);
        const uint64_t fb = folded8(b.data() + i);
        if (fa != fb) return in_order(fa) < in_order(fb) ? -1 : 1;
    }
    for (; i < common; ++i) {
        if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]) ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

bool lists_as_directory(folder& dir, const folder_entry& entry) {
    return entry.kind == folder_entry::DIRECTORY || (entry.kind == folder_entry::ASK && dir.is_directory(entry.name));
}

bool first_listed(folder& dir, const listed_key* after, size_t limit, const listed_filter& wanted,
                  std::vector<listed_key>* out, size_t* read) {
    out->clear();
    if (!dir.rewind()) return false;
    if (limit == SIZE_MAX) {
        // Every entry wanted: kept once, sorted at the end, and not kept on.
        size_t entries = 0;
        folder_entry d;
        while (dir.next(&d)) {
            ++entries;
            const bool directory = lists_as_directory(dir, d);
            if (after != nullptr && compare_listed(directory, d.name, after->directory, after->host_name) <= 0) {
                continue;
            }
            if (wanted(d.name, d.ino)) out->push_back(listed_key{directory, std::string(d.name)});
        }
        if (read != nullptr) *read = entries;
        std::sort(out->begin(), out->end(), later_first());
        return true;
    }
    // The best `limit` so far as a heap, the one listed last on top: an
    // entry that does not come before it is passed over without a copy.
    // Its records, and the room of their names, are kept from one listing
    // to the next and written over, so that a refresh after a refresh takes
    // no memory anew and leaves none scattered.
    static std::vector<listed_key> best;
    size_t count = 0;
    const later_first order;
    size_t entries = 0;
    folder_entry d;
    while (dir.next(&d)) {
        ++entries;
        if (limit == 0) continue;
        const std::string_view name = d.name;
        const bool directory = lists_as_directory(dir, d);
        if (after != nullptr && compare_listed(directory, name, after->directory, after->host_name) <= 0) continue;
        if (count == limit && compare_listed(directory, name, best.front().directory, best.front().host_name) >= 0) {
            continue;
        }
        if (!wanted(name, d.ino)) continue;
        if (count == limit) std::pop_heap(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(count--), order);
        if (count == best.size()) best.emplace_back();
        best[count].directory = directory;
        best[count].host_name.assign(name);
        ++count;
        std::push_heap(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(count), order);
    }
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
