// Reading a host directory with the DOS names of its entries.
//
// A DOS name must be unique in its directory, and which entry keeps a
// contested name depends on host-name order, so in principle one entry's
// name depends on the whole directory. Yet a scan must read each entry
// once and keep memory flat on directories of millions of entries. What
// makes that possible:
//
// - An entry's possible names all lie in one "family" (its natural name
//   aside): the alias with the two hash characters left open. Aliases of
//   different families never collide, so only entries of the same family,
//   and natural names that spell an alias of it, compete for its names.
//   Case variants of one natural name (README.TXT, readme.txt) share their
//   family too.
// - A family has only 1296 hash values, so only its 1296 alias claimants
//   that sort first can ever receive one; a bounded ordered set of them
//   and a bitmap of the values held by natural names decide all of its
//   aliases exactly.
// - Whether an entry can match the pattern is known from its family and
//   natural name without its final name (`may_match`); entries that cannot
//   are never competitors of entries that can.
//
// A pass streams the directory once. The first `batch_limit` entries that
// may match form the batch; families are tracked for them (and nothing
// else), so entries that may match before a batch entry are batch entries
// themselves and every competitor is seen. After the batch is full, alias
// claimants of tracked families are still collected, since they may be
// results too; the first other entry that may match ends what the pass can
// decide (the cut). The next pass gathers a new batch from the cut and
// then streams the directory once more with the batch known in advance.
// Natural names of families no batch entry needs an alias in are not
// remembered (a directory of plain 8.3 names stays cheap); should such a
// family turn out to need aliases late in the pass, the pass is repeated
// with that family tracked from the start.
#include <dirent.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "host_fs/host_fs.h"
#include "host_fs/internal.h"

namespace host_fs {
namespace {

constexpr size_t BATCH_LIMIT = 128;
// Later batches grow, so that walking a huge directory to its end takes a
// few dozen passes rather than thousands, while memory stays bounded.
constexpr size_t BATCH_LIMIT_MAX = 16384;
constexpr uint64_t NO_CUT = UINT64_MAX;
constexpr size_t MEMBERS_BEFORE_ROOM = 64;

// Keys differ in any of their bytes (names of one directory often only in
// the last ones), so the table takes the high bits of a multiplication,
// which depend on every bit of the key (Fibonacci hashing).
constexpr uint64_t FIBONACCI = 0x9E3779B97F4A7C15ull;
uint64_t hash_key(family_key key) { return key * FIBONACCI; }
uint64_t hash_key(const natural_key& key) { return (key.base ^ (key.ext * 0xC2B2AE3D27D4EB4Full)) * FIBONACCI; }

// The keys of one pass are few (the batch's families and names), but they
// are looked up for every entry of the directory: open addressing over an
// index array, the values kept in insertion order, no allocation per look-up.
// A pointer to a value lasts until the next insertion.
template <typename Key, typename Value>
class flat_map {
public:
    Value* find(const Key& key) {
        if (slots_.empty()) return nullptr;
        for (size_t s = first_slot(key);; s = (s + 1) & mask_) {
            uint32_t i = slots_[s];
            if (i == 0) return nullptr;
            if (items_[i - 1].first == key) return &items_[i - 1].second;
        }
    }
    const Value* find(const Key& key) const { return const_cast<flat_map*>(this)->find(key); }

    std::pair<Value*, bool> try_emplace(const Key& key) {
        if (Value* v = find(key)) return {v, false};
        if ((items_.size() + 1) * 2 > slots_.size()) grow();
        items_.emplace_back(key, Value());
        place(static_cast<uint32_t>(items_.size()));
        return {&items_.back().second, true};
    }

    std::vector<std::pair<Key, Value>>& items() { return items_; }

    void reserve(size_t count) {
        items_.reserve(count);
        size_t wanted = MIN_SLOTS;
        while (wanted < 2 * count) wanted *= 2;
        if (wanted > slots_.size()) rehash(wanted);
    }

private:
    size_t first_slot(const Key& key) const { return static_cast<size_t>(hash_key(key) >> shift_); }
    void place(uint32_t index) {
        size_t s = first_slot(items_[index - 1].first);
        while (slots_[s] != 0) s = (s + 1) & mask_;
        slots_[s] = index;
    }
    void grow() { rehash(std::max(MIN_SLOTS, slots_.size() * 2)); }
    void rehash(size_t slot_count) {
        slots_.assign(slot_count, 0);
        mask_ = slot_count - 1;
        shift_ = 64;
        for (size_t n = slot_count; n > 1; n /= 2) --shift_;
        for (uint32_t i = 1; i <= items_.size(); ++i) place(i);
    }

    static constexpr size_t MIN_SLOTS = 16;

    std::vector<std::pair<Key, Value>> items_;
    std::vector<uint32_t> slots_;  // index into items_ plus one; 0 is empty
    size_t mask_ = 0;
    unsigned shift_ = 64;  // 64 less the bits of a slot number
};

// A family has many claimants and their order is sorted out at every cut,
// so a member is small and plain: its host name lives in the family's
// store, and the first sixteen bytes of it, zero-padded, decide most
// comparisons (a host name holds no zero byte, and a shorter one sorts
// first).
struct alias_member {
    uint64_t head[2] = {};
    uint64_t index = 0;
    uint32_t name_at = 0;    // the host name, in the family's store of names
    uint32_t name_size = 0;
    uint32_t position = 0;   // where it stood before a sort: the first of a host name counts
    unsigned first_slot = 0;
    char alias[ALIAS_MAX + 1] = {};  // filled when the family's aliases are handed out, "" for none

    std::string_view alias_name() const { return std::string_view(alias); }
};

// Eight bytes as one number, the first the most significant (one load and
// a byte swap, written so that the compiler sees it).
uint64_t eight_bytes(const char* p) {
    uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
    return bits;
}

// Host names in bytewise order (as std::string compares them), eight bytes
// at a time: a family's names are sorted, and they often share a long
// beginning.
int compare_names(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        const uint64_t x = eight_bytes(a.data() + i);
        const uint64_t y = eight_bytes(b.data() + i);
        if (x != y) return x < y ? -1 : 1;
    }
    for (; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Only the HASH_VALUES alias claimants that sort first can get an alias.
// They are collected as they come and cut back to those whenever twice as
// many are held (a tree kept in order at every claimant costs far more);
// after the first cut a claimant sorting at or after `bound` is turned away
// at once.
struct family_state {
    std::bitset<HASH_VALUES> held;  // values spelled by natural names
    std::vector<alias_member> members;
    std::string names;  // the members' host names, one after the other
    std::string bound;
    bool bounded = false;
    bool needs_aliases = false;
    bool natural_untracked = false;  // natural names seen but not remembered

    std::string_view host_name(const alias_member& m) const {
        return std::string_view(names).substr(m.name_at, m.name_size);
    }

    // Members are added in the order they come; the first of a host name
    // counts.
    void add(std::string_view host_name, uint64_t index) {
        alias_member m;
        char padded[16] = {};
        std::memcpy(padded, host_name.data(), std::min(host_name.size(), sizeof padded));
        m.head[0] = eight_bytes(padded);
        m.head[1] = eight_bytes(padded + 8);
        m.name_at = static_cast<uint32_t>(names.size());
        m.name_size = static_cast<uint32_t>(host_name.size());
        m.index = index;
        m.first_slot = first_slot_of(host_name);
        // A family that keeps growing gets room for all it can hold at once:
        // growing by doubling would copy it and touch twice the memory.
        if (members.size() == MEMBERS_BEFORE_ROOM) {
            members.reserve(2 * HASH_VALUES);
            names.reserve(2 * HASH_VALUES * (names.size() / MEMBERS_BEFORE_ROOM + 1));
        }
        names.append(host_name);
        members.push_back(m);
    }

    // Puts the members in host-name order, one of each name, at most
    // HASH_VALUES of them, and keeps only their names in the store.
    // Those kept from an earlier cut come before any added since, so the
    // position of a member breaks a tie between equal names.
    void order_members() {
        if (members.empty()) return;
        for (uint32_t i = 0; i < members.size(); ++i) members[i].position = i;
        std::sort(members.begin(), members.end(), [this](const alias_member& a, const alias_member& b) {
            if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
            if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
            const int c = compare_names(host_name(a), host_name(b));
            return c != 0 ? c < 0 : a.position < b.position;
        });
        size_t kept = 0;
        std::string kept_names;
        kept_names.reserve(names.size());
        std::string_view last_kept;  // names view the old store until the loop is done
        for (size_t i = 0; i < members.size() && kept < HASH_VALUES; ++i) {
            const std::string_view name = host_name(members[i]);
            if (kept > 0 && name == last_kept) continue;
            last_kept = name;
            alias_member m = members[i];
            m.name_at = static_cast<uint32_t>(kept_names.size());
            kept_names.append(name);
            members[kept++] = m;
        }
        members.resize(kept);
        names = std::move(kept_names);
        if (members.size() < HASH_VALUES) return;
        bound = host_name(members.back());
        bounded = true;
    }

    const alias_member* member(std::string_view name) const {
        auto it = std::lower_bound(members.begin(), members.end(), name, [this](const alias_member& m, std::string_view n) {
            return compare_names(host_name(m), n) < 0;
        });
        return it != members.end() && host_name(*it) == name ? &*it : nullptr;
    }
};

struct group_state {
    bool any = false;
    std::string winner;  // the host name that sorts first keeps the natural name
    uint64_t winner_index = 0;
};

struct batch_entry {
    std::string host_name;
    name_info info;
    uint64_t index;
};

struct found_entry {
    uint64_t index;
    std::string host_name;
    std::string dos_name;
};

struct pass_request {
    std::string host_dir;
    fcb_name pattern;
    bool matches_all = false;                             // the pattern is all "?"
    size_t batch_limit = BATCH_LIMIT;
    uint64_t start = 0;                                   // first index that may be a result
    const std::unordered_set<std::string>* preformed = nullptr;  // batch known in advance
    std::unordered_set<family_key> tracked_families;      // families remembered from the start
};

struct pass_result {
    bool opened = false;
    std::string first_name;                // name of the first batch entry ("" for none)
    std::vector<found_entry> found;        // named, matching, index in [start, cut), in index order
    uint64_t cut = NO_CUT;
    std::unordered_set<family_key> late_families;  // needed aliases too late: repeat the pass
};

bool matches_everything(const fcb_name& pattern) {
    for (char c : pattern.chars) {
        if (c != '?') return false;
    }
    return true;
}

bool may_match(const pass_request& request, const name_info& info) {
    if (request.matches_all) return true;
    if (info.natural_size != 0) {
        fcb_name name;
        name_to_fcb(info.natural_name(), &name);
        if (fcb_matches(request.pattern, name)) return true;
    }
    return family_may_match(request.pattern, info.family) ||
           family_may_match(request.pattern, info.natural_family);
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

struct pass {
    const pass_request& request;
    pass_result& result;
    flat_map<family_key, family_state> families;
    flat_map<natural_key, group_state> groups;
    std::vector<batch_entry> batch;  // in index order

    pass(const pass_request& r, pass_result& out) : request(r), result(out) {}

    void open_family(family_key key) {
        auto [family, inserted] = families.try_emplace(key);
        if (inserted && request.tracked_families.count(key)) family->needs_aliases = true;
    }

    void add_claimant(family_key key, family_state& family, std::string_view host_name, uint64_t index) {
        if (!family.needs_aliases) {
            family.needs_aliases = true;
            if (family.natural_untracked) result.late_families.insert(key);
        }
        if (family.bounded && compare_names(host_name, family.bound) >= 0) return;  // 1296 others sort first
        family.add(host_name, index);
        if (family.members.size() >= 2 * HASH_VALUES) family.order_members();
    }

    void take_entry(std::string_view host_name, const name_info& info, uint64_t index) {
        if (info.natural_family != NO_FAMILY) {
            if (family_state* held = families.find(info.natural_family)) held->held.set(info.natural_slot);
        }
        family_state* family = families.find(info.family);
        if (family == nullptr) return;
        if (info.natural_size == 0) {
            add_claimant(info.family, *family, host_name, index);
            return;
        }
        natural_key key = info.natural_packed;
        group_state* group = groups.find(key);
        if (group == nullptr && family->needs_aliases) group = groups.try_emplace(key).first;
        if (group == nullptr) {
            family->natural_untracked = true;
            return;
        }
        if (!group->any) {
            group->any = true;
            group->winner.assign(host_name);
            group->winner_index = index;
            return;
        }
        if (host_name < std::string_view(group->winner)) {
            std::string loser = std::exchange(group->winner, std::string(host_name));
            uint64_t loser_index = std::exchange(group->winner_index, index);
            add_claimant(info.family, *family, loser, loser_index);
        } else {
            add_claimant(info.family, *family, host_name, index);
        }
    }

    // The families and names a batch entry competes in.
    void track(const name_info& info) {
        open_family(info.family);
        if (info.natural_family != NO_FAMILY) open_family(info.natural_family);
        if (info.natural_size != 0) groups.try_emplace(info.natural_packed);
    }

    void hand_out_aliases() {
        for (auto& [key, family] : families.items()) {
            family.order_members();
            std::bitset<HASH_VALUES> taken = family.held;
            for (alias_member& member : family.members) {
                if (taken.all()) break;
                unsigned slot = member.first_slot;
                while (taken.test(slot)) slot = (slot + 1) % HASH_VALUES;
                taken.set(slot);
                member.alias[alias_text(key, slot, member.alias)] = 0;
            }
        }
    }

    std::string name_of(const std::string& host_name, const name_info& info) const {
        if (info.natural_size != 0) {
            const group_state* g = groups.find(info.natural_packed);
            if (g == nullptr || g->winner == host_name) return std::string(info.natural_name());
        }
        const family_state* f = families.find(info.family);
        if (f == nullptr) return std::string();
        const alias_member* m = f->member(host_name);
        return m == nullptr ? std::string() : std::string(m->alias_name());
    }

    bool wanted(uint64_t index, std::string_view name) const {
        if (name.empty() || index < request.start || index >= result.cut) return false;
        if (request.matches_all) return true;
        fcb_name n;
        name_to_fcb(name, &n);
        return fcb_matches(request.pattern, n);
    }

    bool in_batch(uint64_t index) const {
        auto it = std::lower_bound(batch.begin(), batch.end(), index,
                                   [](const batch_entry& e, uint64_t i) { return e.index < i; });
        return it != batch.end() && it->index == index;
    }

    void run() {
        DIR* dir = opendir(request.host_dir.c_str());
        if (!dir) return;
        result.opened = true;
        // Each batch entry brings at most two families and one name.
        const size_t expected = std::min(request.batch_limit, BATCH_LIMIT);
        batch.reserve(expected);
        families.reserve(2 * expected);
        groups.reserve(expected);
        name_info info;
        if (request.preformed) {
            for (const std::string& host_name : *request.preformed) {
                classify_name(host_name, &info);
                track(info);
            }
        }
        bool batch_open = request.preformed == nullptr;
        uint64_t index = 0;
        std::string host_name;  // reused: no allocation per entry
        while (dirent* d = readdir(dir)) {
            if (is_dot_entry(d->d_name)) continue;
            host_name.assign(d->d_name);
            uint64_t i = index++;
            classify_name(host_name, &info);
            if (!may_match(request, info)) continue;
            bool entry_in_batch;
            if (request.preformed) {
                entry_in_batch = request.preformed->count(host_name) != 0;
                if (entry_in_batch) batch.push_back(batch_entry{host_name, info, i});
            } else {
                entry_in_batch = batch_open;
                if (entry_in_batch) {
                    batch.push_back(batch_entry{host_name, info, i});
                    track(info);
                    if (batch.size() >= request.batch_limit) batch_open = false;
                }
            }
            take_entry(host_name, info, i);
            if (!entry_in_batch && i >= request.start && result.cut == NO_CUT) {
                bool decided_here = info.natural_size == 0 && families.find(info.family) != nullptr;
                if (!decided_here) result.cut = i;
            }
        }
        closedir(dir);

        hand_out_aliases();
        result.found.reserve(batch.size());
        for (size_t k = 0; k < batch.size(); ++k) {
            batch_entry& entry = batch[k];
            std::string name = name_of(entry.host_name, entry.info);
            if (k == 0) result.first_name = name;
            if (wanted(entry.index, name)) {
                result.found.push_back(found_entry{entry.index, std::move(entry.host_name), std::move(name)});
            }
        }
        // The batch's results are in index order already; claimants from
        // outside the batch are sorted in among them. Of those only the
        // batch_limit + 1 first can be handed on or be the cut, so only they
        // are copied.
        const size_t from_batch = result.found.size();
        std::vector<std::pair<const alias_member*, const family_state*>> extra;
        for (auto& [key, family] : families.items()) {
            for (const alias_member& member : family.members) {
                if (!in_batch(member.index) && wanted(member.index, member.alias_name())) {
                    extra.emplace_back(&member, &family);
                }
            }
        }
        auto member_by_index = [](const auto& a, const auto& b) { return a.first->index < b.first->index; };
        if (extra.size() > request.batch_limit && extra.size() - request.batch_limit > 1) {
            const auto last_kept = extra.begin() + static_cast<std::ptrdiff_t>(request.batch_limit + 1);
            std::nth_element(extra.begin(), last_kept, extra.end(), member_by_index);
            extra.erase(last_kept, extra.end());
        }
        std::sort(extra.begin(), extra.end(), member_by_index);
        for (const auto& [member, family] : extra) {
            result.found.push_back(
                found_entry{member->index, std::string(family->host_name(*member)), std::string(member->alias_name())});
        }
        auto by_index = [](const found_entry& a, const found_entry& b) { return a.index < b.index; };
        const auto middle = result.found.begin() + static_cast<std::ptrdiff_t>(from_batch);
        std::inplace_merge(result.found.begin(), middle, result.found.end(), by_index);
        // Hand on at most one batch; the next pass starts at the first left over.
        if (result.found.size() > request.batch_limit) {
            result.cut = result.found[request.batch_limit].index;
            result.found.resize(request.batch_limit);
        }
    }
};

// Repeats a pass until no family was discovered too late.
pass_result run_pass(pass_request request) {
    for (;;) {
        pass_result result;
        pass p(request, result);
        p.run();
        if (result.late_families.empty()) return result;
        for (family_key key : result.late_families) request.tracked_families.insert(key);
    }
}

// The next batch from start: the first entries there that may match.
std::unordered_set<std::string> gather_batch(const pass_request& request, uint64_t start, size_t limit) {
    std::unordered_set<std::string> batch;
    DIR* dir = opendir(request.host_dir.c_str());
    if (!dir) return batch;
    uint64_t index = 0;
    name_info info;
    while (dirent* d = readdir(dir)) {
        if (is_dot_entry(d->d_name)) continue;
        uint64_t i = index++;
        if (i < start) continue;
        std::string_view host_name = d->d_name;
        classify_name(host_name, &info);
        if (!may_match(request, info)) continue;
        batch.emplace(host_name);
        if (batch.size() >= limit) break;
    }
    closedir(dir);
    return batch;
}

pass_request request_for(const std::string& host_dir, const fcb_name& pattern) {
    pass_request request;
    request.host_dir = host_dir;
    request.pattern = pattern;
    request.matches_all = matches_everything(pattern);
    return request;
}

}  // namespace

struct name_scan {
    std::string host_dir;
    fcb_name pattern;
    bool exact = false;                // one name: it must be the one shown
    size_t batch_limit = BATCH_LIMIT;
    std::vector<dos_entry> pending;   // dot entries, then one pass's results
    size_t next = 0;
    uint64_t resume = 0;               // where the next pass starts
    bool finished = false;
};

namespace {

name_scan* open_scan(const std::string& host_dir, bool is_root, const std::string& pattern,
                     size_t batch_limit) {
    auto scan = std::make_unique<name_scan>();
    scan->host_dir = host_dir;
    scan->batch_limit = batch_limit;
    scan->exact = pattern.find_first_of("*?") == std::string::npos;
    if (!pattern_to_fcb(pattern, &scan->pattern)) return nullptr;
    pass_request request = request_for(host_dir, scan->pattern);
    request.batch_limit = batch_limit;
    pass_result first = run_pass(std::move(request));
    if (!first.opened) return nullptr;
    scan->pending.reserve(first.found.size() + 2);
    if (!is_root) {
        for (const char* dots : {".", ".."}) {
            fcb_name n;
            name_to_fcb(dots, &n);
            if (fcb_matches(scan->pattern, n)) scan->pending.push_back(dos_entry{dots, dots});
        }
    }
    for (found_entry& f : first.found) {
        scan->pending.push_back(dos_entry{std::move(f.host_name), std::move(f.dos_name)});
    }
    scan->finished = first.cut == NO_CUT;
    scan->resume = first.cut;
    return scan.release();
}

}  // namespace

name_scan* scan_open(const std::string& host_dir, bool is_root, const std::string& pattern) {
    return open_scan(host_dir, is_root, pattern, BATCH_LIMIT);
}

bool scan_next(name_scan* scan, dos_entry* entry) {
    while (scan->next == scan->pending.size()) {
        if (scan->finished) return false;
        scan->pending.clear();
        scan->next = 0;
        if (scan->batch_limit < BATCH_LIMIT_MAX) {
            scan->batch_limit = std::min(scan->batch_limit * 2, BATCH_LIMIT_MAX);
        }
        pass_request request = request_for(scan->host_dir, scan->pattern);
        std::unordered_set<std::string> batch = gather_batch(request, scan->resume, scan->batch_limit);
        request.start = scan->resume;
        request.batch_limit = scan->batch_limit;
        request.preformed = &batch;
        pass_result result = run_pass(std::move(request));
        if (!result.opened || batch.empty()) {
            scan->finished = true;
            return false;
        }
        scan->pending.reserve(result.found.size());
        for (found_entry& f : result.found) {
            scan->pending.push_back(dos_entry{std::move(f.host_name), std::move(f.dos_name)});
        }
        scan->finished = result.cut == NO_CUT;
        // Always move on, even if the directory changed under the scan.
        scan->resume = std::max(result.cut, scan->resume + 1);
    }
    // Each pending entry is handed on once.
    *entry = std::move(scan->pending[scan->next++]);
    if (scan->exact && !pin_holds(scan->host_dir, entry->dos_name, path_in(scan->host_dir, entry->host_name))) {
        return scan_next(scan, entry);
    }
    return true;
}

void scan_close(name_scan* scan) {
    delete scan;
}

void scan_directory(const std::string& host_dir, bool is_root, const std::string& pattern,
                    const std::function<bool(const dos_entry&)>& visit) {
    name_scan* scan = scan_open(host_dir, is_root, pattern);
    if (!scan) return;
    dos_entry entry;
    while (scan_next(scan, &entry)) {
        if (!visit(entry)) break;
    }
    scan_close(scan);
}

std::vector<dos_entry> list_directory(const std::string& host_dir, bool is_root) {
    std::vector<dos_entry> entries;
    // The whole listing is kept anyway, so one pass with one batch does it.
    name_scan* scan = open_scan(host_dir, is_root, "*.*", SIZE_MAX);
    if (!scan) return entries;
    dos_entry entry;
    while (scan_next(scan, &entry)) entries.push_back(std::move(entry));
    scan_close(scan);
    return entries;
}

std::string lookup(const std::string& host_dir, const std::string& dos_name) {
    if (dos_name == "." || dos_name == "..") return dos_name;
    if (!valid_83(dos_name)) return std::string();
    std::string found;
    scan_directory(host_dir, true, dos_name, [&](const dos_entry& entry) {
        found = entry.host_name;
        return false;
    });
    return found;
}

std::string dos_name_of(const std::string& host_dir, const std::string& host_name) {
    if (host_name.empty() || host_name == "." || host_name == "..") return std::string();
    std::unordered_set<std::string> batch{host_name};
    fcb_name all;
    pattern_to_fcb("*.*", &all);
    pass_request request = request_for(host_dir, all);
    request.preformed = &batch;
    return run_pass(std::move(request)).first_name;
}

}  // namespace host_fs
