// One read of a folder for its first screen (ordered_read.h): the best
// entries so far in a heap, the natural names and families they may
// depend on followed from where they are met, filters for the rest.
#include "naming/ordered_read.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "naming/alias_family.h"
#include "naming/flat_map_internal.h"
#include "naming/names_internal.h"
#include "naming/seen_filter.h"

namespace host_fs {
namespace {

// The filters' sizes: 16 bits a name where the folder's size allows, at
// most 1 MiB and 512 KiB: at a million names one look-up in thirty says
// "maybe" wrongly for the natural names, fewer for the families, and each
// costs at most the second read.
constexpr unsigned FILTER_MIN_LOG2 = 12;
constexpr unsigned NATURALS_FILTER_LOG2 = 23;
constexpr unsigned FAMILIES_FILTER_LOG2 = 22;
constexpr size_t FILTER_BITS_PER_NAME = 16;
// Natural names followed: those of directories on the screen and of every
// name beyond ASCII, which may have a twin anywhere in the order; each
// takes about 100 bytes (a natural name's host name is 48 at most).
constexpr size_t FOLLOWED_NAMES_MAX = 4096;
// What the followed families hold at most (their members and their host
// names): with the filters and the names above, within ORDERED_READ_BOUND.
constexpr size_t FAMILY_BYTES_MAX = ORDERED_READ_BOUND - (2u << 20);

struct candidate {
    listed_key key;
    name_info info;
    bool ascii = true;
};

// A natural name followed from where it was first met: the host name that
// sorts first of those met since that spell it; `before` when one may have
// come earlier.
struct followed_name {
    std::string first;
    bool before = false;
};

// A family followed from where its first claimant on the screen was met;
// `before` when a claimant or a value's holder may have come earlier.
struct followed_family {
    family_state state;
    bool before = false;
};

struct listed_before {
    bool operator()(const candidate& a, const candidate& b) const {
        return compare_listed(a.key.directory, a.key.host_name, b.key.directory, b.key.host_name) < 0;
    }
};

struct reader {
    folder& dir;
    size_t limit;
    // The best `limit` so far as a heap, the one listed last on top. Its
    // records and the room of their names are kept from one read to the
    // next and written over.
    std::vector<candidate>& heap;
    seen_filter naturals;
    seen_filter families;
    size_t count = 0;
    flat_map<natural_key, followed_name> names;
    flat_map<family_key, followed_family> followed;
    size_t family_bytes = 0;
    bool undecidable = false;

    reader(folder& d, size_t l, std::vector<candidate>& h, size_t expected)
        : dir(d),
          limit(l),
          heap(h),
          naturals(seen_filter::size_for(expected, FILTER_BITS_PER_NAME, FILTER_MIN_LOG2, NATURALS_FILTER_LOG2)),
          families(seen_filter::size_for(expected, FILTER_BITS_PER_NAME, FILTER_MIN_LOG2, FAMILIES_FILTER_LOG2)) {}

    // Whether the entry goes on the screen so far; makes room for it.
    bool admit(bool directory, std::string_view name) {
        if (limit == 0) return false;
        const listed_before order;
        if (count == limit) {
            const candidate& last = heap.front();
            if (compare_listed(directory, name, last.key.directory, last.key.host_name) >= 0) return false;
            std::pop_heap(heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(count--), order);
        }
        if (count == heap.size()) heap.emplace_back();
        return true;
    }

    void place(bool directory, std::string_view name, const name_info& info) {
        candidate& c = heap[count++];
        c.key.directory = directory;
        c.key.host_name.assign(name);
        c.info = info;
        c.ascii = all_ascii(name);
        std::push_heap(heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(count), listed_before());
    }

    void follow_name(const name_info& info, std::string_view name, bool before) {
        if (names.items().size() >= FOLLOWED_NAMES_MAX) {
            undecidable = true;
            return;
        }
        followed_name* f = names.try_emplace(info.natural_packed).first;
        f->first.assign(name);
        f->before = before;
    }

    void add_claimant(followed_family& family, std::string_view name, uint64_t index) {
        family_state& state = family.state;
        if (state.turns_away(name)) return;  // family_values() others sort first
        family_bytes -= state.names.size() + state.members.size() * sizeof(alias_member);
        state.add(name, index);
        if (state.members.size() >= 2 * family_values()) state.order_members();
        family_bytes += state.names.size() + state.members.size() * sizeof(alias_member);
        if (family_bytes > FAMILY_BYTES_MAX) undecidable = true;
    }

    void take(const folder_entry& d, uint64_t index) {
        name_info info;
        classify_name(d.name, &info);
        const bool directory = lists_as_directory(dir, d);
        const bool admitted = admit(directory, d.name);
        if (info.natural_size != 0) {
            const bool maybe_twin = naturals.note(hash_key(info.natural_packed));
            if (followed_name* f = names.find(info.natural_packed)) {
                if (d.name < std::string_view(f->first)) f->first.assign(d.name);
            } else if ((admitted && directory) || !all_ascii(d.name)) {
                follow_name(info, d.name, maybe_twin);
            }
            if (info.natural_family != NO_FAMILY) {
                families.note(hash_key(info.natural_family));
                if (followed_family* held = followed.find(info.natural_family)) held->state.hold(info.natural_slot);
            }
            // One of the twins claims an alias of their family: where that
            // family is followed, a pass says which.
            if (maybe_twin) {
                families.note(hash_key(info.family));
                if (followed_family* family = followed.find(info.family)) family->before = true;
            }
        } else {
            const bool family_met = families.note(hash_key(info.family));
            followed_family* family = followed.find(info.family);
            if (family == nullptr && admitted) {
                family = followed.try_emplace(info.family).first;
                family->state.key = info.family;
                family->before = family_met;
            }
            if (family != nullptr) add_claimant(*family, d.name, index);
        }
        if (admitted) place(directory, d.name, info);
    }

    // The entry's DOS name when the read can tell it, "" otherwise.
    std::string name_of(const candidate& c, size_t at) {
        const std::string& host_name = c.key.host_name;
        if (c.info.natural_size != 0) {
            const followed_name* f = names.find(c.info.natural_packed);
            if (c.key.directory || !c.ascii) {
                if (f == nullptr || f->before) return std::string();
            }
            if (f != nullptr && std::string_view(f->first) < std::string_view(host_name)) return std::string();
            // Twins in ASCII stand together in the order: one that sorts
            // first is on the screen before this one.
            for (size_t k = 0; k < at; ++k) {
                const candidate& o = heap[k];
                if (o.info.natural_size != 0 && o.info.natural_packed == c.info.natural_packed &&
                    o.key.host_name < host_name) {
                    return std::string();
                }
            }
            for (size_t k = at + 1; k < count; ++k) {
                const candidate& o = heap[k];
                if (o.info.natural_size != 0 && o.info.natural_packed == c.info.natural_packed &&
                    o.key.host_name < host_name) {
                    return std::string();
                }
            }
            return std::string(c.info.natural_name());
        }
        const followed_family* family = followed.find(c.info.family);
        if (family == nullptr || family->before) return std::string();
        const alias_member* m = family->state.member(host_name);
        return m == nullptr ? std::string() : std::string(m->alias_name());
    }

    ordered_read run(std::vector<listed_entry>* out, size_t* read) {
        out->clear();
        if (!dir.rewind()) return ordered_read::unreadable;
        folder_entry d;
        uint64_t index = 0;
        while (dir.next(&d)) take(d, index++);
        if (read != nullptr) *read = static_cast<size_t>(index);
        std::sort_heap(heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(count), listed_before());
        out->resize(count);
        for (size_t i = 0; i < count; ++i) (*out)[i].key = heap[i].key;
        if (undecidable) return ordered_read::unnamed;
        for (auto& item : followed.items()) item.second.state.hand_out_aliases();
        for (size_t i = 0; i < count; ++i) {
            std::string name = name_of(heap[i], i);
            if (name.empty()) {
                for (listed_entry& e : *out) e.dos_name.clear();
                return ordered_read::unnamed;
            }
            (*out)[i].dos_name = std::move(name);
        }
        return ordered_read::named;
    }
};

}  // namespace

ordered_read read_first_listed(folder& dir, size_t limit, std::vector<listed_entry>* out, size_t* read) {
    static std::vector<candidate> heap;
    reader r(dir, limit, heap, dir.size_hint());
    return r.run(out, read);
}

}  // namespace host_fs
