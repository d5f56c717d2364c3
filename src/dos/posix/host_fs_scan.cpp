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
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "dos/posix/host_fs.h"
#include "dos/posix/host_fs_internal.h"

namespace host_fs {
namespace {

constexpr size_t BATCH_LIMIT = 128;
// Later batches grow, so that walking a huge directory to its end takes a
// few dozen passes rather than thousands, while memory stays bounded.
constexpr size_t BATCH_LIMIT_MAX = 16384;
constexpr uint64_t NO_CUT = UINT64_MAX;

struct alias_member {
    uint64_t index = 0;
    unsigned first_slot = 0;
    std::string name;  // filled when the family's aliases are handed out
};

struct family_state {
    std::bitset<HASH_VALUES> held;                 // values spelled by natural names
    std::map<std::string, alias_member> members;   // the alias claimants sorting first
    bool needs_aliases = false;
    bool natural_untracked = false;                // natural names seen but not remembered
};

struct group_state {
    bool any = false;
    std::string winner;  // the host name that sorts first keeps the natural name
    uint64_t winner_index = 0;
};

struct found_entry {
    uint64_t index;
    std::string host_name;
    std::string dos_name;
};

struct pass_request {
    std::string host_dir;
    fcb_name pattern;
    size_t batch_limit = BATCH_LIMIT;
    uint64_t start = 0;                                   // first index that may be a result
    const std::unordered_set<std::string>* preformed = nullptr;  // batch known in advance
    std::unordered_set<std::string> tracked_families;     // families remembered from the start
};

struct pass_result {
    bool opened = false;
    std::vector<found_entry> batch;        // batch entries with their names ("" for none)
    std::vector<found_entry> found;        // named, matching, index in [start, cut), in index order
    uint64_t cut = NO_CUT;
    std::unordered_set<std::string> late_families;  // needed aliases too late: repeat the pass
};

bool matches_everything(const fcb_name& pattern) {
    for (char c : pattern.chars) {
        if (c != '?') return false;
    }
    return true;
}

bool may_match(const fcb_name& pattern, const name_info& info) {
    if (matches_everything(pattern)) return true;
    if (!info.natural.empty()) {
        fcb_name name;
        name_to_fcb(info.natural, &name);
        if (fcb_matches(pattern, name)) return true;
    }
    return family_may_match(pattern, info.family) || family_may_match(pattern, info.natural_family);
}

struct pass {
    const pass_request& request;
    pass_result& result;
    std::unordered_map<std::string, family_state> families;
    std::unordered_map<std::string, group_state> groups;
    std::vector<std::pair<std::string, name_info>> batch_entries;
    std::vector<uint64_t> batch_indices;
    std::unordered_set<std::string> batch_names;

    family_state& open_family(const std::string& key) {
        auto [it, inserted] = families.try_emplace(key);
        if (inserted && request.tracked_families.count(key)) it->second.needs_aliases = true;
        return it->second;
    }

    void add_claimant(const std::string& key, family_state& family, const std::string& host_name,
                      uint64_t index, unsigned first_slot) {
        if (!family.needs_aliases) {
            family.needs_aliases = true;
            if (family.natural_untracked) result.late_families.insert(key);
        }
        if (family.members.size() >= HASH_VALUES) {
            auto last = std::prev(family.members.end());
            if (!(host_name < last->first)) return;  // 1296 others sort first: it gets no alias
            family.members.erase(last);
        }
        family.members.emplace(host_name, alias_member{index, first_slot, std::string()});
    }

    void take_entry(const std::string& host_name, const name_info& info, uint64_t index) {
        if (!info.natural_family.empty()) {
            auto held = families.find(info.natural_family);
            if (held != families.end()) held->second.held.set(info.natural_slot);
        }
        auto it = families.find(info.family);
        if (it == families.end()) return;
        family_state& family = it->second;
        if (info.natural.empty()) {
            add_claimant(it->first, family, host_name, index, info.first_slot);
            return;
        }
        auto g = groups.find(info.natural);
        if (g == groups.end() && family.needs_aliases) g = groups.try_emplace(info.natural).first;
        if (g == groups.end()) {
            family.natural_untracked = true;
            return;
        }
        group_state& group = g->second;
        if (!group.any) {
            group.any = true;
            group.winner = host_name;
            group.winner_index = index;
            return;
        }
        std::string loser = host_name;
        uint64_t loser_index = index;
        if (host_name < group.winner) {
            std::swap(loser, group.winner);
            std::swap(loser_index, group.winner_index);
        }
        name_info loser_info;
        classify_name(loser, &loser_info);
        add_claimant(it->first, family, loser, loser_index, loser_info.first_slot);
    }

    void add_to_batch(const std::string& host_name, const name_info& info, uint64_t index) {
        batch_entries.emplace_back(host_name, info);
        batch_indices.push_back(index);
        batch_names.insert(host_name);
        open_family(info.family);
        if (!info.natural_family.empty()) open_family(info.natural_family);
        if (!info.natural.empty()) groups.try_emplace(info.natural);
    }

    void hand_out_aliases() {
        for (auto& [key, family] : families) {
            std::bitset<HASH_VALUES> taken = family.held;
            for (auto& [host_name, member] : family.members) {
                if (taken.all()) break;
                unsigned slot = member.first_slot;
                while (taken.test(slot)) slot = (slot + 1) % HASH_VALUES;
                taken.set(slot);
                member.name = alias_from_family(key, slot);
            }
        }
    }

    std::string name_of(const std::string& host_name, const name_info& info) const {
        if (!info.natural.empty()) {
            auto g = groups.find(info.natural);
            if (g == groups.end() || g->second.winner == host_name) return info.natural;
        }
        auto f = families.find(info.family);
        if (f == families.end()) return std::string();
        auto m = f->second.members.find(host_name);
        return m == f->second.members.end() ? std::string() : m->second.name;
    }

    bool wanted(uint64_t index, const std::string& name) const {
        if (name.empty() || index < request.start || index >= result.cut) return false;
        fcb_name n;
        name_to_fcb(name, &n);
        return fcb_matches(request.pattern, n);
    }

    void run() {
        DIR* dir = opendir(request.host_dir.c_str());
        if (!dir) return;
        result.opened = true;
        if (request.preformed) {
            for (const std::string& host_name : *request.preformed) {
                name_info info;
                classify_name(host_name, &info);
                open_family(info.family);
                if (!info.natural_family.empty()) open_family(info.natural_family);
                if (!info.natural.empty()) groups.try_emplace(info.natural);
            }
        }
        bool batch_open = request.preformed == nullptr;
        uint64_t index = 0;
        name_info info;
        while (dirent* d = readdir(dir)) {
            std::string host_name = d->d_name;
            if (host_name == "." || host_name == "..") continue;
            uint64_t i = index++;
            classify_name(host_name, &info);
            if (!may_match(request.pattern, info)) continue;
            bool in_batch;
            if (request.preformed) {
                in_batch = request.preformed->count(host_name) != 0;
                if (in_batch) {
                    batch_entries.emplace_back(host_name, info);
                    batch_indices.push_back(i);
                    batch_names.insert(host_name);
                }
            } else {
                in_batch = batch_open;
                if (in_batch) {
                    add_to_batch(host_name, info, i);
                    if (batch_entries.size() >= request.batch_limit) batch_open = false;
                }
            }
            take_entry(host_name, info, i);
            if (!in_batch && i >= request.start && result.cut == NO_CUT) {
                bool decided_here = info.natural.empty() && families.count(info.family);
                if (!decided_here) result.cut = i;
            }
        }
        closedir(dir);

        hand_out_aliases();
        for (size_t k = 0; k < batch_entries.size(); ++k) {
            const auto& [host_name, entry_info] = batch_entries[k];
            found_entry entry{batch_indices[k], host_name, name_of(host_name, entry_info)};
            if (wanted(entry.index, entry.dos_name)) result.found.push_back(entry);
            result.batch.push_back(std::move(entry));
        }
        for (const auto& [key, family] : families) {
            for (const auto& [host_name, member] : family.members) {
                if (batch_names.count(host_name) || !wanted(member.index, member.name)) continue;
                result.found.push_back(found_entry{member.index, host_name, member.name});
            }
        }
        std::sort(result.found.begin(), result.found.end(),
                  [](const found_entry& a, const found_entry& b) { return a.index < b.index; });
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
        pass p{request, result, {}, {}, {}, {}, {}};
        p.run();
        if (result.late_families.empty()) return result;
        for (const std::string& key : result.late_families) request.tracked_families.insert(key);
    }
}

// The next batch from start: the first entries there that may match.
std::unordered_set<std::string> gather_batch(const std::string& host_dir, const fcb_name& pattern,
                                             uint64_t start, size_t limit) {
    std::unordered_set<std::string> batch;
    DIR* dir = opendir(host_dir.c_str());
    if (!dir) return batch;
    uint64_t index = 0;
    name_info info;
    while (dirent* d = readdir(dir)) {
        std::string host_name = d->d_name;
        if (host_name == "." || host_name == "..") continue;
        uint64_t i = index++;
        if (i < start) continue;
        classify_name(host_name, &info);
        if (!may_match(pattern, info)) continue;
        batch.insert(host_name);
        if (batch.size() >= limit) break;
    }
    closedir(dir);
    return batch;
}

}  // namespace

struct name_scan {
    std::string host_dir;
    fcb_name pattern;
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
    if (!pattern_to_fcb(pattern, &scan->pattern)) return nullptr;
    pass_request request;
    request.host_dir = host_dir;
    request.pattern = scan->pattern;
    request.batch_limit = batch_limit;
    pass_result first = run_pass(request);
    if (!first.opened) return nullptr;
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
        std::unordered_set<std::string> batch =
            gather_batch(scan->host_dir, scan->pattern, scan->resume, scan->batch_limit);
        pass_request request;
        request.host_dir = scan->host_dir;
        request.pattern = scan->pattern;
        request.start = scan->resume;
        request.batch_limit = scan->batch_limit;
        request.preformed = &batch;
        pass_result result = run_pass(request);
        if (!result.opened || batch.empty()) {
            scan->finished = true;
            return false;
        }
        for (found_entry& f : result.found) {
            scan->pending.push_back(dos_entry{std::move(f.host_name), std::move(f.dos_name)});
        }
        scan->finished = result.cut == NO_CUT;
        // Always move on, even if the directory changed under the scan.
        scan->resume = std::max(result.cut, scan->resume + 1);
    }
    *entry = scan->pending[scan->next++];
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
    while (scan_next(scan, &entry)) entries.push_back(entry);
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
    pass_request request;
    request.host_dir = host_dir;
    pattern_to_fcb("*.*", &request.pattern);
    request.preformed = &batch;
    pass_result result = run_pass(request);
    return result.batch.empty() ? std::string() : result.batch.front().dos_name;
}

}  // namespace host_fs
