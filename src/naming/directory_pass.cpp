// The directory pass: one read of a host directory that names a batch of
// its entries and every alias claimant competing with them, run again
// while it learns something too late to decide (pass_repeats.h).
#include "naming/directory_pass.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "naming/alias_family.h"
#include "naming/flat_map_internal.h"
#include "naming/listed_short_names.h"
#include "naming/names_internal.h"
#include "naming/wide_watch.h"

namespace host_fs {
namespace {

// The host names that spell one natural name: the one that sorts first
// keeps it, the others claim aliases.
struct group_state {
    bool any = false;
    std::string winner;
    uint64_t winner_index = 0;
};

struct batch_entry {
    std::string host_name;
    name_info info;
    uint64_t index;
    volume_short shorts;
};

// Whether an entry may be one the pass names: by what its host name
// becomes, or, on a volume that keeps short names, while the pass still
// decides, by its short name (read only then), which is its DOS name
// whenever the volume holds one. A listing matches all, and
// asks this of every entry without a call.
bool entry_may_match(const pass_request& request, const name_info& info, std::string_view host_name, uint64_t ino,
                     bool deciding, volume_short* shorts) {
    return request.matches_all || may_match(request, info) ||
           (request.short_names && deciding && short_may_match(request, host_name, ino, shorts));
}

struct pass final : overflow_watch {
    const pass_request& request;
    pass_result& result;
    family_map families;
    flat_map<natural_key, group_state> groups;
    std::vector<batch_entry> batch;  // in index order
    wide_watch wide;
    short_formed_names short_formed;
    flat_map<family_key, uint32_t> untracked_counts;  // claimants and natural names of untracked families
    // The first claimant outside the batch that gets no alias of its family
    // and may be listed under a wide one: the pass cannot name it.
    uint64_t first_overflow = NO_CUT;

    pass(const pass_request& r, pass_result& out) : request(r), result(out), wide(r, families, out.repeats) {}

    void open_family(family_key key) {
        auto [family, inserted] = families.try_emplace(key);
        if (!inserted) return;
        family->key = key;
        family->watch = this;
        if (request.known.tracked_families.count(key)) family->needs_aliases = true;
        if (request.short_names) {
            family->hold_digit_values();
            watch_if_crowded(*family);  // a family of few values may be half held at once
        }
    }

    // No family holds as many as half its values yet: none can run out.
    static size_t watch_from() { return family_values() / 2; }

    void watch_if_crowded(const family_state& family) {
        if (!wide.active() && family.members.size() + family.held_count >= watch_from()) start_watching();
    }

    // Watches the batch's claimants from here on, and takes up what came
    // before: every claimant met is still a member of its family (none has
    // been cut back yet), and the natural names that spell wide aliases
    // were kept.
    void start_watching() {
        wide.start();
        name_info info;
        if (request.preformed) {
            for (const std::string& host_name : *request.preformed) {
                classify_name(host_name, &info);
                wide.watch_entry(host_name, info);
            }
        }
        for (const batch_entry& entry : batch) {
            wide.watch_entry(entry.host_name, entry.info);
            // One that lost its natural name before now claims aliases too.
            const group_state* group = entry.info.natural_size != 0 ? groups.find(entry.info.natural_packed) : nullptr;
            if (group != nullptr && group->any && group->winner != entry.host_name) {
                wide.watch(entry.host_name, entry.info.family, true);
            }
        }
        wide.take_up_naturals();
        for (auto& [key, family] : families.items()) {
            for (const alias_member& member : family.members)
                wide.note_claimant(family.host_name(member), key, member.index);
        }
    }

    void count_untracked(family_key key) {
        if (key == NO_FAMILY) return;
        uint32_t* count = untracked_counts.try_emplace(key).first;
        if (++*count == watch_from()) result.repeats.late_families.insert(key);
    }

    void note_overflow(family_key family, std::string_view host_name, uint64_t index) {
        if (index < request.start || index >= first_overflow || in_batch(index)) return;
        if (wide.may_be_wanted(host_name, family)) first_overflow = index;
    }

    void dropped(family_key key, std::string_view host_name, uint64_t index) override {
        note_overflow(key, host_name, index);
    }

    void add_claimant(family_key key, family_state& family, std::string_view host_name, uint64_t index) {
        if (!family.needs_aliases) {
            family.needs_aliases = true;
            if (family.natural_untracked) result.repeats.late_families.insert(key);
        }
        wide.note_claimant(host_name, key, index);
        if (family.turns_away(host_name)) {  // family_values() others sort first
            note_overflow(key, host_name, index);
            return;
        }
        family.add(host_name, index);
        watch_if_crowded(family);
        if (family.members.size() >= 2 * family_values()) family.order_members();
    }

    // The alias or wide alias a natural name spells is held, whether or not
    // the entry itself may match: an entry listed under a wide alias may
    // match where the family aliases its competitors spell cannot.
    void take_natural(const name_info& info) {
        if (info.natural_family != NO_FAMILY) {
            if (family_state* held = families.find(info.natural_family)) {
                if (held->hold(info.natural_slot)) watch_if_crowded(*held);
            } else {
                count_untracked(info.natural_family);
            }
        }
        if (info.natural_wide.level != 0) wide.natural_met(info.natural_wide);
    }

    void take_entry(std::string_view host_name, const name_info& info, uint64_t index) {
        take_natural(info);
        family_state* family = families.find(info.family);
        if (family == nullptr) {
            if (info.natural_size == 0) count_untracked(info.family);
            if (wide.reaches_watched(host_name, info.family)) result.repeats.late_families.insert(info.family);
            return;
        }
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
            demote(info.family, *family, loser, loser_index);
        } else {
            demote(info.family, *family, host_name, index);
        }
    }

    // A natural name lost to another spelling of it: its entry claims an
    // alias now. A batch entry's wide aliases are watched from here on; they
    // were not from the start, so they cannot decide it in this pass.
    void demote(family_key key, family_state& family, std::string_view host_name, uint64_t index) {
        if (wide.active() && in_batch(index)) wide.watch(host_name, key, false);
        add_claimant(key, family, host_name, index);
    }

    // The families and names a batch entry competes in.
    void track(const name_info& info) {
        open_family(info.family);
        if (info.natural_family != NO_FAMILY) open_family(info.natural_family);
        if (info.natural_size != 0) groups.try_emplace(info.natural_packed);
    }

    // Entries of a family read before a batch entry opened it were only
    // counted, their hash values not held. Where with them the family may
    // run out, they decide who is left to a wide alias: the pass is run
    // again with the family tracked from the start.
    void note_early_entries() {
        for (auto& [key, family] : families.items()) {
            const uint32_t* early = untracked_counts.find(key);
            if (early != nullptr && family.members.size() + family.held_count + *early >= family_values()) {
                result.repeats.late_families.insert(key);
            }
        }
    }

    void hand_out_aliases() {
        for (auto& item : families.items()) item.second.hand_out_aliases();
    }

    std::string name_of(batch_entry& entry) {
        const std::string& host_name = entry.host_name;
        const name_info& info = entry.info;
        if (request.short_names) {
            entry.shorts.read_from(*request.dir, entry.host_name);
            const std::string_view name = short_formed.free_name(entry.shorts);
            if (!name.empty()) return std::string(name);
        }
        if (info.natural_size != 0) {
            const group_state* g = groups.find(info.natural_packed);
            if (g == nullptr || g->winner == host_name) return std::string(info.natural_name());
        }
        const family_state* f = families.find(info.family);
        if (f == nullptr) return std::string();
        const alias_member* m = f->member(host_name);
        if (m != nullptr && m->alias[0] != 0) return std::string(m->alias_name());
        return wide.name_of(entry.index);
    }

    bool wanted(uint64_t index, std::string_view name) const {
        if (name.empty()) return false;
        if (!request.whole_batch && (index < request.start || index >= result.cut)) return false;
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
        folder& dir = *request.dir;
        if (!dir.rewind()) return;
        result.opened = true;
        // Each batch entry brings at most two families and one name.
        const size_t expected = std::min(request.batch_limit, BATCH_LIMIT);
        batch.reserve(expected);
        families.reserve(2 * expected);
        groups.reserve(expected);
        name_info info;
        if (request.known.wide_from_start || !request.known.tracked_wide.empty()) wide.start();
        for (const wide_slot& slot : request.known.tracked_wide) wide.watch_slot(slot, true);
        // A family an earlier run found it needed is tracked from the start,
        // whether or not a batch entry belongs to it; left untracked, it
        // would be found late again, and the pass repeated without end.
        for (family_key key : request.known.tracked_families) open_family(key);
        if (request.preformed) {
            for (const std::string& host_name : *request.preformed) {
                classify_name(host_name, &info);
                track(info);
                wide.watch_entry(host_name, info);
            }
        }
        bool batch_open = request.preformed == nullptr;
        uint64_t index = 0;
        std::string host_name;  // reused: no allocation per entry
        folder_entry d;
        while (dir.next(&d)) {
            host_name.assign(d.name);
            uint64_t i = index++;
            classify_name(host_name, &info);
            // Whether a short name is free decides between it and an alias,
            // which may match where it does not: natural names are noted
            // whether they match or not.
            if (request.short_names && info.natural_size != 0) short_formed.note(info);
            volume_short shorts;
            bool deciding = i >= request.start && result.cut == NO_CUT;
            // A batch handed on whole is decided whatever the cut.
            if (request.whole_batch && request.short_names) deciding = request.preformed->count(host_name) != 0;
            if (!entry_may_match(request, info, host_name, d.ino, deciding, &shorts)) {
                take_natural(info);
                continue;
            }
            bool entry_in_batch;
            if (request.preformed) {
                entry_in_batch = request.preformed->count(host_name) != 0;
                if (entry_in_batch) batch.push_back(batch_entry{host_name, info, i, shorts});
            } else {
                entry_in_batch = batch_open;
                if (entry_in_batch) {
                    batch.push_back(batch_entry{host_name, info, i, shorts});
                    track(info);
                    wide.watch_entry(host_name, info);
                    if (batch.size() >= request.batch_limit) batch_open = false;
                }
            }
            take_entry(host_name, info, i);
            if (!entry_in_batch && i >= request.start && result.cut == NO_CUT) {
                // A claimant of a tracked family is named here too, save
                // where it may have a short name, which is read only for
                // the entries a pass names.
                bool decided_here = info.natural_size == 0 && !request.short_names &&
                                    families.find(info.family) != nullptr;
                if (!decided_here) result.cut = i;
            }
        }
        note_early_entries();
        hand_out_aliases();
        // Members left without an alias of their family: wide ones, which
        // only a batch entry gets here.
        for (auto& [key, family] : families.items()) {
            for (const alias_member& member : family.members) {
                if (member.alias[0] == 0) note_overflow(key, family.host_name(member), member.index);
            }
        }
        if (first_overflow < result.cut) result.cut = first_overflow;
        if (short_formed.overflowed()) {
            std::vector<natural_key> wanted;
            for (batch_entry& entry : batch) {
                entry.shorts.read_from(*request.dir, entry.host_name);
                if (entry.shorts.size != 0) wanted.push_back(entry.shorts.key);
            }
            short_formed.recheck_if_needed(*request.dir, wanted);
        }
        result.found.reserve(batch.size());
        for (size_t k = 0; k < batch.size(); ++k) {
            batch_entry& entry = batch[k];
            std::string name = name_of(entry);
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
                if (!request.whole_batch && !in_batch(member.index) && wanted(member.index, member.alias_name())) {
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

bool may_match(const pass_request& request, const name_info& info) {
    if (request.matches_all) return true;
    if (info.natural_size != 0) {
        fcb_name name;
        name_to_fcb(info.natural_name(), &name);
        if (fcb_matches(request.pattern, name)) return true;
    }
    return family_may_match(request.pattern, info.family) || family_may_match(request.pattern, info.natural_family) ||
           wide_may_match(request.pattern, info.family);
}

pass_result run_pass(pass_request request) {
    for (;;) {
        pass_result result;
        pass p(request, result);
        p.run();
        if (!result.repeats.any(request.known)) return result;
        result.repeats.teach(&request.known);
    }
}

bool may_be_named(const pass_request& request, std::string_view host_name, uint64_t ino) {
    name_info info;
    classify_name(host_name, &info);
    volume_short shorts;
    return entry_may_match(request, info, host_name, ino, true, &shorts);
}

std::unordered_set<std::string> gather_batch(const pass_request& request, uint64_t start, size_t limit) {
    std::unordered_set<std::string> batch;
    folder& dir = *request.dir;
    if (!dir.rewind()) return batch;
    uint64_t index = 0;
    name_info info;
    folder_entry d;
    while (dir.next(&d)) {
        uint64_t i = index++;
        if (i < start) continue;
        std::string_view host_name = d.name;
        classify_name(host_name, &info);
        volume_short shorts;
        if (!entry_may_match(request, info, host_name, d.ino, true, &shorts)) continue;
        batch.emplace(host_name);
        if (batch.size() >= limit) break;
    }
    return batch;
}

pass_request request_for(folder& dir, const fcb_name& pattern) {
    pass_request request;
    request.dir = &dir;
    request.pattern = pattern;
    request.matches_all = matches_everything(pattern);
    request.exact = std::find(std::begin(pattern.chars), std::end(pattern.chars), '?') == std::end(pattern.chars);
    request.short_names = dir.keeps_short_names();
    if (request.short_names && request.exact) request.short_named_ino = dir.entry_named(fcb_text(pattern));
    return request;
}

}  // namespace host_fs
