// The directory pass: one read of a host directory that names a batch of
// its entries and every alias claimant competing with them.
#include "host_fs/directory_pass.h"

#include <dirent.h>

#include <algorithm>
#include <bitset>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host_fs/alias_family.h"
#include "host_fs/flat_map_internal.h"
#include "host_fs/names_internal.h"
#include "host_fs/short_names_internal.h"

namespace host_fs {
namespace {

struct group_state {
    bool any = false;
    std::string winner;  // the host name that sorts first keeps the natural name
    uint64_t winner_index = 0;
};

// The short name the volume holds for an entry without a natural name,
// read at most once.
struct volume_short {
    bool read = false;
    uint8_t size = 0;  // 0: none this scan can use
    char text[ALIAS_MAX];
    natural_key key;  // packed as a natural name
    std::string_view name() const { return std::string_view(text, size); }
};

struct batch_entry {
    std::string host_name;
    name_info info;
    uint64_t index;
    volume_short shorts;
};

void read_short(const pass_request& request, std::string_view host_name, volume_short* shorts) {
    if (shorts->read) return;
    shorts->read = true;
    name_info info;
    if (!volume_short_name(request.host_dir, host_name, &info)) return;
    std::memcpy(shorts->text, info.natural, info.natural_size);
    shorts->size = info.natural_size;
    shorts->key = info.natural_packed;
}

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

// On a volume that keeps short names, whether an entry that cannot match
// by what its host name becomes may match by its short name. Only asked
// while the pass still decides; for one name only of the entry the volume
// finds under it.
bool short_may_match(const pass_request& request, std::string_view host_name, uint64_t ino, volume_short* shorts) {
    if (request.exact && (request.short_named_ino == 0 || ino != request.short_named_ino)) return false;
    read_short(request, host_name, shorts);
    if (shorts->size == 0) return false;
    fcb_name name;
    name_to_fcb(shorts->name(), &name);
    return fcb_matches(request.pattern, name);
}

// Whether an entry may be one the pass names: by what its host name
// becomes, or, on a volume that keeps short names, while the pass still
// decides, by its short name (read only then). A listing matches all, and
// asks this of every entry without a call.
bool entry_may_match(const pass_request& request, const name_info& info, std::string_view host_name, uint64_t ino,
                     bool deciding, volume_short* shorts) {
    return request.matches_all || may_match(request, info) ||
           (request.short_names && info.natural_size == 0 && deciding &&
            short_may_match(request, host_name, ino, shorts));
}

// On a volume that keeps short names an alias never has only digits after
// its "~": those values are held from the start.
void hold_digit_values(family_state* family) {
    constexpr unsigned DIGITS = 10;
    for (unsigned high = 0; high < DIGITS; ++high) {
        for (unsigned low = 0; low < DIGITS; ++low) {
            const unsigned value = high * 36 + low;
            if (family->held.test(value)) continue;
            family->held.set(value);
            ++family->held_count;
        }
    }
}

bool digits_only(const wide_slot& slot) {
    uint32_t value = slot.value;
    for (unsigned i = slot.level == 2 ? 4 : 6; i > 0; --i, value /= 36) {
        if (value % 36 >= 10) return false;
    }
    return true;
}

enum class verdict : uint8_t { no, yes, unknown };

// A claimant that reaches a watched wide alias, at one of its attempts;
// the reaches of one alias are a list threaded through one pool.
struct wide_reach {
    uint32_t candidate;
    uint32_t attempt;
    int32_t next;
};

struct wide_state {
    bool held = false;      // a natural name spells it
    bool complete = false;  // every claimant reaching it is recorded
    int32_t first = -1;     // its reaches, in the pool
};

struct wide_candidate {
    uint64_t index;
    family_key family;
    uint64_t hash;
    uint32_t name_at;  // the host name, in the pass's store of candidate names
    uint32_t name_size;
};

bool is_dot_entry(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

struct pass final : overflow_watch {
    const pass_request& request;
    pass_result& result;
    flat_map<family_key, family_state> families;
    flat_map<natural_key, group_state> groups;
    std::vector<batch_entry> batch;  // in index order

    // Wide aliases watched in this pass, the level-3 spaces they lie in,
    // and every claimant that reaches one of them.
    static constexpr size_t WATCHED_BITS = 1 << 16;
    flat_map<wide_slot, wide_state> wide;
    std::vector<uint64_t> watched_values;  // made when the first is watched
    std::vector<wide_candidate> candidates;
    std::string candidate_names;
    flat_map<uint64_t, uint32_t> candidate_of;  // by directory index
    std::vector<wide_reach> reach_pool;
    std::unordered_map<uint64_t, verdict> reach_memo;
    // Wide aliases are watched once a family could run out of its own.
    bool wide_active = false;
    std::vector<wide_slot> natural_wide_seen;         // before the watch starts
    flat_map<family_key, uint32_t> untracked_counts;  // claimants and natural names of untracked families
    // The first claimant outside the batch that gets no alias of its family
    // and may be listed under a wide one: the pass cannot name it.
    uint64_t first_overflow = NO_CUT;

    // Natural names met that have the form of a short name: such a short
    // name stays with the entry whose natural name it is. Past the bound the
    // batch's short names are looked for once more at the end.
    static constexpr size_t SHORT_FORMED_KEPT = 4096;
    flat_map<natural_key, uint8_t> short_formed;
    bool short_formed_overflow = false;

    pass(const pass_request& r, pass_result& out) : request(r), result(out) {}

    void note_short_formed(const name_info& info) {
        if (!short_name_form(info.natural_name()) || short_formed.find(info.natural_packed) != nullptr) return;
        if (short_formed.items().size() >= SHORT_FORMED_KEPT) {
            short_formed_overflow = true;
            return;
        }
        short_formed.try_emplace(info.natural_packed);
    }

    // Finds which of the batch's short names are natural names of the
    // directory by reading it once more; where it cannot be read, every one
    // counts as taken, so that no two entries share a name.
    void recheck_short_formed() {
        flat_map<natural_key, uint8_t> wanted;
        for (batch_entry& entry : batch) {
            if (entry.info.natural_size != 0) continue;
            read_short(request, entry.host_name, &entry.shorts);
            if (entry.shorts.size != 0) wanted.try_emplace(entry.shorts.key);
        }
        DIR* dir = opendir(request.host_dir.c_str());
        if (!dir) {
            short_formed = wanted;
            return;
        }
        short_formed = flat_map<natural_key, uint8_t>();
        name_info info;
        while (dirent* d = readdir(dir)) {
            if (is_dot_entry(d->d_name)) continue;
            classify_name(d->d_name, &info);
            if (info.natural_size != 0 && wanted.find(info.natural_packed) != nullptr) {
                short_formed.try_emplace(info.natural_packed);
            }
        }
        closedir(dir);
    }

    void open_family(family_key key) {
        auto [family, inserted] = families.try_emplace(key);
        if (!inserted) return;
        family->key = key;
        family->watch = this;
        if (request.short_names) hold_digit_values(family);
        if (request.tracked_families.count(key)) family->needs_aliases = true;
    }

    // Watches the wide aliases a claimant may end under.
    void watch(std::string_view host_name, family_key family, bool complete) {
        const uint64_t hash = wide_hash(host_name);
        for (unsigned a = 0; a < request.wide_attempts; ++a) watch_slot(wide_slot_of(family, hash, a), complete);
    }

    // A batch entry's wide aliases, or the one its natural name spells
    // (which a claimant after it may need to know is held).
    void watch_entry(std::string_view host_name, const name_info& info) {
        if (!wide_active) return;
        if (info.natural_size == 0) watch(host_name, info.family, true);
        if (info.natural_wide.level != 0) watch_slot(info.natural_wide, true);
    }

    // No family holds as many as half its values yet: none can run out.
    static constexpr size_t WATCH_FROM = HASH_VALUES / 2;
    static constexpr size_t NATURAL_WIDE_KEPT = 4096;

    void watch_if_crowded(const family_state& family) {
        if (!wide_active && family.members.size() + family.held_count >= WATCH_FROM) start_watching();
    }

    // Watches the batch's claimants from here on, and takes up what came
    // before: every claimant met is still a member of its family (none has
    // been cut back yet), and the natural names that spell wide aliases
    // were kept.
    void start_watching() {
        wide_active = true;
        name_info info;
        if (request.preformed) {
            for (const std::string& host_name : *request.preformed) {
                classify_name(host_name, &info);
                watch_entry(host_name, info);
            }
        }
        for (const batch_entry& entry : batch) watch_entry(entry.host_name, entry.info);
        for (const wide_slot& slot : natural_wide_seen) {
            watch_slot(slot, true);
            wide.find(slot)->held = true;
        }
        natural_wide_seen.clear();
        for (auto& [key, family] : families.items()) {
            for (const alias_member& member : family.members)
                note_claimant(family.host_name(member), key, member.index);
        }
    }

    void count_untracked(family_key key) {
        if (key == NO_FAMILY) return;
        uint32_t* count = untracked_counts.try_emplace(key).first;
        if (++*count == WATCH_FROM) result.late_families.insert(key);
    }

    void watch_slot(const wide_slot& slot, bool complete) {
        wide_state* state = wide.try_emplace(slot).first;
        state->complete = state->complete || complete;
        if (watched_values.empty()) watched_values.assign(WATCHED_BITS / 64, 0);
        watched_values[slot.value % WATCHED_BITS / 64] |= uint64_t{1} << (slot.value % 64);
    }

    // Whether some watched wide alias may have this value: every claimant
    // of a large family is asked, so a bitmap of the watched values answers
    // first, and only its rare yes is looked up.
    bool may_watch(uint32_t value) const {
        return !watched_values.empty() && ((watched_values[value % WATCHED_BITS / 64] >> (value % 64)) & 1);
    }

    // Records a claimant of a tracked family at every watched wide alias it
    // reaches.
    void note_claimant(std::string_view host_name, family_key family, uint64_t index) {
        if (!wide_active) return;
        const uint64_t hash = wide_hash(host_name);
        uint32_t values[WIDE_ATTEMPTS_MAX];
        wide_values(hash, request.wide_attempts, values);
        bool any = false;
        for (unsigned a = 0; a < request.wide_attempts; ++a) any |= may_watch(values[a]);
        if (!any) return;
        for (unsigned a = 0; a < request.wide_attempts; ++a) {
            if (!may_watch(values[a])) continue;
            wide_state* state = wide.find(wide_slot_of(family, hash, a));
            if (state == nullptr) continue;
            const uint32_t c = candidate(host_name, family, hash, index);
            bool known = false;
            for (int32_t r = state->first; r >= 0; r = reach_pool[static_cast<size_t>(r)].next) {
                known = known || reach_pool[static_cast<size_t>(r)].candidate == c;
            }
            if (known) continue;
            reach_pool.push_back(wide_reach{c, a, state->first});
            state->first = static_cast<int32_t>(reach_pool.size() - 1);
        }
    }

    uint32_t candidate(std::string_view host_name, family_key family, uint64_t hash, uint64_t index) {
        auto [c, inserted] = candidate_of.try_emplace(index);
        if (inserted) {
            *c = static_cast<uint32_t>(candidates.size());
            candidates.push_back(wide_candidate{index, family, hash, static_cast<uint32_t>(candidate_names.size()),
                                                static_cast<uint32_t>(host_name.size())});
            candidate_names.append(host_name);
        }
        return *c;
    }

    std::string_view candidate_name(const wide_candidate& c) const {
        return std::string_view(candidate_names).substr(c.name_at, c.name_size);
    }

    // A claimant of a family nobody tracks that reaches a watched wide
    // alias: the pass must be repeated with its family tracked.
    void note_untracked(std::string_view host_name, family_key family) {
        if (!wide_active) return;
        const uint64_t hash = wide_hash(host_name);
        uint32_t values[WIDE_ATTEMPTS_MAX];
        wide_values(hash, request.wide_attempts, values);
        for (unsigned a = 0; a < request.wide_attempts; ++a) {
            if (may_watch(values[a]) && wide.find(wide_slot_of(family, hash, a)) != nullptr) {
                result.late_families.insert(family);
                return;
            }
        }
    }

    // Whether a claimant without an alias of its family could be listed:
    // one of its wide aliases may match.
    bool wide_may_be_wanted(std::string_view host_name, family_key family) const {
        if (request.matches_all) return true;
        const uint64_t hash = wide_hash(host_name);
        for (unsigned a = 0; a < request.wide_attempts; ++a) {
            if (wide_alias_matches(request.pattern, family, hash, a)) return true;
        }
        return false;
    }

    void note_overflow(family_key family, std::string_view host_name, uint64_t index) {
        if (index < request.start || index >= first_overflow || in_batch(index)) return;
        if (wide_may_be_wanted(host_name, family)) first_overflow = index;
    }

    void dropped(family_key key, std::string_view host_name, uint64_t index) override {
        note_overflow(key, host_name, index);
    }

    void add_claimant(family_key key, family_state& family, std::string_view host_name, uint64_t index) {
        if (!family.needs_aliases) {
            family.needs_aliases = true;
            if (family.natural_untracked) result.late_families.insert(key);
        }
        note_claimant(host_name, key, index);
        if (family.bounded && compare_names(host_name, family.bound) >= 0) {  // 1296 others sort first
            note_overflow(key, host_name, index);
            return;
        }
        family.add(host_name, index);
        watch_if_crowded(family);
        if (family.members.size() >= 2 * HASH_VALUES) family.order_members();
    }

    void take_entry(std::string_view host_name, const name_info& info, uint64_t index) {
        if (info.natural_family != NO_FAMILY) {
            if (family_state* held = families.find(info.natural_family)) {
                if (!held->held.test(info.natural_slot)) {
                    held->held.set(info.natural_slot);
                    ++held->held_count;
                    watch_if_crowded(*held);
                }
            } else {
                count_untracked(info.natural_family);
            }
        }
        if (info.natural_wide.level != 0) {
            if (wide_active) {
                if (wide_state* held = wide.find(info.natural_wide)) held->held = true;
            } else if (natural_wide_seen.size() < NATURAL_WIDE_KEPT) {
                natural_wide_seen.push_back(info.natural_wide);
            } else {
                result.wide_too_late = true;
            }
        }
        family_state* family = families.find(info.family);
        if (family == nullptr) {
            if (info.natural_size == 0) count_untracked(info.family);
            note_untracked(host_name, info.family);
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
        if (wide_active && in_batch(index)) watch(host_name, key, false);
        add_claimant(key, family, host_name, index);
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

    // The volume's short name of an entry without a natural name, when it
    // is no other entry's natural name; "" otherwise.
    std::string free_short_name(batch_entry& entry) {
        read_short(request, entry.host_name, &entry.shorts);
        if (entry.shorts.size == 0 || short_formed.find(entry.shorts.key) != nullptr) return std::string();
        return std::string(entry.shorts.name());
    }

    std::string name_of(batch_entry& entry) {
        const std::string& host_name = entry.host_name;
        const name_info& info = entry.info;
        if (request.short_names && info.natural_size == 0) {
            std::string name = free_short_name(entry);
            if (!name.empty()) return name;
        }
        if (info.natural_size != 0) {
            const group_state* g = groups.find(info.natural_packed);
            if (g == nullptr || g->winner == host_name) return std::string(info.natural_name());
        }
        const family_state* f = families.find(info.family);
        if (f == nullptr) return std::string();
        const alias_member* m = f->member(host_name);
        if (m != nullptr && m->alias[0] != 0) return std::string(m->alias_name());
        return wide_name_of(entry.index);
    }

    // The claimant's family has no alias left for it: the first of its wide
    // aliases it wins.
    std::string wide_name_of(uint64_t index) {
        const uint32_t* found = candidate_of.find(index);
        if (found == nullptr) return std::string();
        const uint32_t c = *found;
        for (unsigned a = 0;; ++a) {
            if (reaches(c, a) != verdict::yes) return std::string();
            const verdict won = wins(c, a);
            if (won == verdict::unknown) return std::string();
            if (won == verdict::yes) {
                char alias[ALIAS_MAX];
                const wide_candidate& cand = candidates[c];
                return std::string(alias, wide_alias_text(wide_slot_of(cand.family, cand.hash, a), alias));
            }
        }
    }

    verdict gets_no_family_alias(const wide_candidate& cand) {
        const family_state* f = families.find(cand.family);
        if (f == nullptr) {
            result.late_families.insert(cand.family);
            return verdict::unknown;
        }
        const alias_member* m = f->member(candidate_name(cand));
        return m == nullptr || m->alias[0] == 0 ? verdict::yes : verdict::no;
    }

    // Whether a claimant gets as far as its attempt a: it got no alias of
    // its family and lost every attempt before a.
    verdict reaches(uint32_t c, unsigned a) {
        if (a >= request.wide_attempts) {
            result.more_attempts = true;
            return verdict::unknown;
        }
        const uint64_t key = static_cast<uint64_t>(c) << 8 | a;
        if (auto it = reach_memo.find(key); it != reach_memo.end()) return it->second;
        verdict v;
        if (a == 0) {
            v = gets_no_family_alias(candidates[c]);
        } else {
            v = reaches(c, a - 1);
            if (v == verdict::yes) {
                const verdict won = wins(c, a - 1);
                v = won == verdict::unknown ? verdict::unknown : (won == verdict::yes ? verdict::no : verdict::yes);
            }
        }
        reach_memo[key] = v;
        return v;
    }

    // Given that the claimant reaches attempt a: whether it gets that wide
    // alias. It does unless a natural name spells it or another claimant
    // reaches it first (a lower attempt, or the same and a host name that
    // sorts first). Each step of this asks only of claimants that come
    // before, so it ends.
    verdict wins(uint32_t c, unsigned a) {
        const wide_candidate& cand = candidates[c];
        const wide_slot slot = wide_slot_of(cand.family, cand.hash, a);
        if (request.short_names && digits_only(slot)) return verdict::no;
        const wide_state* state = wide.find(slot);
        if (state == nullptr || !state->complete) {
            result.late_wide.push_back(slot);
            return verdict::unknown;
        }
        if (state->held) return verdict::no;
        verdict out = verdict::yes;
        for (int32_t i = state->first; i >= 0; i = reach_pool[static_cast<size_t>(i)].next) {
            const wide_reach r = reach_pool[static_cast<size_t>(i)];
            if (r.candidate == c) continue;
            const bool first = r.attempt < a ||
                               (r.attempt == a &&
                                compare_names(candidate_name(candidates[r.candidate]), candidate_name(cand)) < 0);
            if (!first) continue;
            const verdict v = reaches(r.candidate, r.attempt);
            if (v == verdict::yes) return verdict::no;
            if (v == verdict::unknown) out = verdict::unknown;
        }
        return out;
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
        DIR* dir = opendir(request.host_dir.c_str());
        if (!dir) return;
        result.opened = true;
        // Each batch entry brings at most two families and one name.
        const size_t expected = std::min(request.batch_limit, BATCH_LIMIT);
        batch.reserve(expected);
        families.reserve(2 * expected);
        groups.reserve(expected);
        name_info info;
        if (request.wide_from_start || !request.tracked_wide.empty()) wide_active = true;
        for (const wide_slot& slot : request.tracked_wide) watch_slot(slot, true);
        if (request.preformed) {
            for (const std::string& host_name : *request.preformed) {
                classify_name(host_name, &info);
                track(info);
                watch_entry(host_name, info);
            }
        }
        // A family found late is tracked from the start of the repeat,
        // whether or not a batch entry brings it.
        for (family_key key : request.tracked_families) open_family(key);
        bool batch_open = request.preformed == nullptr;
        uint64_t index = 0;
        std::string host_name;  // reused: no allocation per entry
        while (dirent* d = readdir(dir)) {
            if (is_dot_entry(d->d_name)) continue;
            host_name.assign(d->d_name);
            uint64_t i = index++;
            classify_name(host_name, &info);
            // Whether a short name is free decides between it and an alias,
            // which may match where it does not: natural names are noted
            // whether they match or not.
            if (request.short_names && info.natural_size != 0) note_short_formed(info);
            volume_short shorts;
            bool deciding = i >= request.start && result.cut == NO_CUT;
            // A batch handed on whole is decided whatever the cut.
            if (request.whole_batch && request.short_names) deciding = request.preformed->count(host_name) != 0;
            if (!entry_may_match(request, info, host_name, d->d_ino, deciding, &shorts)) continue;
            bool entry_in_batch;
            if (request.preformed) {
                entry_in_batch = request.preformed->count(host_name) != 0;
                if (entry_in_batch) batch.push_back(batch_entry{host_name, info, i, shorts});
            } else {
                entry_in_batch = batch_open;
                if (entry_in_batch) {
                    batch.push_back(batch_entry{host_name, info, i, shorts});
                    track(info);
                    watch_entry(host_name, info);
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
        closedir(dir);

        hand_out_aliases();
        // Members left without an alias of their family: wide ones, which
        // only a batch entry gets here.
        for (auto& [key, family] : families.items()) {
            for (const alias_member& member : family.members) {
                if (member.alias[0] == 0) note_overflow(key, family.host_name(member), member.index);
            }
        }
        if (first_overflow < result.cut) result.cut = first_overflow;
        if (short_formed_overflow) recheck_short_formed();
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

pass_result run_pass(pass_request request) {
    for (;;) {
        pass_result result;
        pass p(request, result);
        p.run();
        // Attempts are doubled only so far: past that a claimant that lost
        // them all goes without a name rather than the pass without an end.
        if (request.wide_attempts >= WIDE_ATTEMPTS_MAX) result.more_attempts = false;
        if (result.late_families.empty() && result.late_wide.empty() && !result.more_attempts &&
            !result.wide_too_late) {
            return result;
        }
        if (result.wide_too_late) request.wide_from_start = true;
        for (family_key key : result.late_families) request.tracked_families.insert(key);
        for (const wide_slot& slot : result.late_wide) request.tracked_wide.push_back(slot);
        if (result.more_attempts) request.wide_attempts *= 2;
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
        volume_short shorts;
        if (!entry_may_match(request, info, host_name, d->d_ino, true, &shorts)) continue;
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
    request.exact = std::find(std::begin(pattern.chars), std::end(pattern.chars), '?') == std::end(pattern.chars);
    request.short_names = volume_keeps_short_names(host_dir);
    if (request.short_names && request.exact) request.short_named_ino = volume_entry_named(host_dir, fcb_text(pattern));
    return request;
}

}  // namespace host_fs
