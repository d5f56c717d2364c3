// The directory pass: one read of a host directory that names a batch of
// its entries and every alias claimant competing with them.
#include "host_fs/directory_pass.h"

#include <dirent.h>

#include <algorithm>
#include <bitset>
#include <string_view>
#include <utility>

#include "host_fs/alias_family.h"
#include "host_fs/flat_map.h"

namespace host_fs {
namespace {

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

bool may_match(const pass_request& request, const name_info& info) {
    if (request.matches_all) return true;
    if (info.natural_size != 0) {
        fcb_name name;
        name_to_fcb(info.natural_name(), &name);
        if (fcb_matches(request.pattern, name)) return true;
    }
    return family_may_match(request.pattern, info.family) || family_may_match(request.pattern, info.natural_family);
}

bool is_dot_entry(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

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
        for (auto& [key, family] : families.items()) family.hand_out_aliases(key);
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

}  // namespace

pass_result run_pass(pass_request request) {
    for (;;) {
        pass_result result;
        pass p(request, result);
        p.run();
        if (result.late_families.empty()) return result;
        for (family_key key : result.late_families) request.tracked_families.insert(key);
    }
}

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

}  // namespace host_fs
