// Who gets which wide alias, among the claimants a pass watches.
#include "naming/wide_watch.h"

namespace host_fs {
namespace {

bool digits_only(const wide_slot& slot) {
    uint32_t value = slot.value;
    for (unsigned i = slot.level == 2 ? 4 : 6; i > 0; --i, value /= 36) {
        if (value % 36 >= 10) return false;
    }
    return true;
}

}  // namespace

void wide_watch::take_up_naturals() {
    for (const wide_slot& slot : natural_seen_) {
        watch_slot(slot, true);
        slots_.find(slot)->held = true;
    }
    natural_seen_.clear();
}

void wide_watch::watch(std::string_view host_name, family_key family, bool complete) {
    const uint64_t hash = wide_hash(host_name);
    for (unsigned a = 0; a < request_.known.wide_attempts; ++a) watch_slot(wide_slot_of(family, hash, a), complete);
}

void wide_watch::watch_entry(std::string_view host_name, const name_info& info) {
    if (!active_) return;
    if (info.natural_size == 0) watch(host_name, info.family, true);
    if (info.natural_wide.level != 0) watch_slot(info.natural_wide, true);
}

void wide_watch::watch_slot(const wide_slot& slot, bool complete) {
    slot_state* state = slots_.try_emplace(slot).first;
    state->complete = state->complete || complete;
    if (watched_values_.empty()) watched_values_.assign(WATCHED_BITS / 64, 0);
    watched_values_[slot.value % WATCHED_BITS / 64] |= uint64_t{1} << (slot.value % 64);
}

void wide_watch::natural_met(const wide_slot& slot) {
    if (active_) {
        if (slot_state* state = slots_.find(slot)) state->held = true;
    } else if (natural_seen_.size() < NATURAL_WIDE_KEPT) {
        natural_seen_.push_back(slot);
    } else {
        repeats_.wide_too_late = true;
    }
}

// Every claimant of a large family is asked, so a bitmap of the watched
// values answers first, and only its rare yes is looked up.
bool wide_watch::may_watch(uint32_t value) const {
    return !watched_values_.empty() && ((watched_values_[value % WATCHED_BITS / 64] >> (value % 64)) & 1);
}

void wide_watch::note_claimant(std::string_view host_name, family_key family, uint64_t index) {
    if (!active_) return;
    const unsigned attempts = request_.known.wide_attempts;
    const uint64_t hash = wide_hash(host_name);
    uint32_t values[WIDE_ATTEMPTS_MAX];
    wide_values(hash, attempts, values);
    bool any = false;
    for (unsigned a = 0; a < attempts; ++a) any |= may_watch(values[a]);
    if (!any) return;
    for (unsigned a = 0; a < attempts; ++a) {
        if (!may_watch(values[a])) continue;
        slot_state* state = slots_.find(wide_slot_of(family, hash, a));
        if (state == nullptr) continue;
        const uint32_t c = candidate_of(host_name, family, hash, index);
        bool known = false;
        for (int32_t r = state->first; r >= 0; r = reach_pool_[static_cast<size_t>(r)].next) {
            known = known || reach_pool_[static_cast<size_t>(r)].candidate == c;
        }
        if (known) continue;
        reach_pool_.push_back(reach{c, a, state->first});
        state->first = static_cast<int32_t>(reach_pool_.size() - 1);
    }
}

uint32_t wide_watch::candidate_of(std::string_view host_name, family_key family, uint64_t hash, uint64_t index) {
    auto [c, inserted] = candidate_by_index_.try_emplace(index);
    if (inserted) {
        *c = static_cast<uint32_t>(candidates_.size());
        candidates_.push_back(candidate{index, family, hash, static_cast<uint32_t>(candidate_names_.size()),
                                        static_cast<uint32_t>(host_name.size())});
        candidate_names_.append(host_name);
    }
    return *c;
}

std::string_view wide_watch::name_of(const candidate& c) const {
    return std::string_view(candidate_names_).substr(c.name_at, c.name_size);
}

bool wide_watch::reaches_watched(std::string_view host_name, family_key family) const {
    if (!active_) return false;
    const unsigned attempts = request_.known.wide_attempts;
    const uint64_t hash = wide_hash(host_name);
    uint32_t values[WIDE_ATTEMPTS_MAX];
    wide_values(hash, attempts, values);
    for (unsigned a = 0; a < attempts; ++a) {
        if (may_watch(values[a]) && slots_.find(wide_slot_of(family, hash, a)) != nullptr) return true;
    }
    return false;
}

bool wide_watch::may_be_wanted(std::string_view host_name, family_key family) const {
    if (request_.matches_all) return true;
    const uint64_t hash = wide_hash(host_name);
    for (unsigned a = 0; a < request_.known.wide_attempts; ++a) {
        if (wide_alias_matches(request_.pattern, family, hash, a)) return true;
    }
    return false;
}

std::string wide_watch::name_of(uint64_t index) {
    const uint32_t* found = candidate_by_index_.find(index);
    if (found == nullptr) return std::string();
    const uint32_t c = *found;
    for (unsigned a = 0;; ++a) {
        if (reaches(c, a) != verdict::yes) return std::string();
        const verdict won = wins(c, a);
        if (won == verdict::unknown) return std::string();
        if (won == verdict::yes) {
            char alias[ALIAS_MAX];
            const candidate& cand = candidates_[c];
            return std::string(alias, wide_alias_text(wide_slot_of(cand.family, cand.hash, a), alias));
        }
    }
}

wide_watch::verdict wide_watch::gets_no_family_alias(const candidate& c) {
    const family_state* f = families_.find(c.family);
    if (f == nullptr) {
        repeats_.late_families.insert(c.family);
        return verdict::unknown;
    }
    const alias_member* m = f->member(name_of(c));
    return m == nullptr || m->alias[0] == 0 ? verdict::yes : verdict::no;
}

// Whether a claimant gets as far as its attempt a: it got no alias of its
// family and lost every attempt before a.
wide_watch::verdict wide_watch::reaches(uint32_t c, unsigned a) {
    if (a >= request_.known.wide_attempts) {
        repeats_.more_attempts = true;
        return verdict::unknown;
    }
    const uint64_t key = static_cast<uint64_t>(c) << 8 | a;
    if (auto it = reach_memo_.find(key); it != reach_memo_.end()) return it->second;
    verdict v;
    if (a == 0) {
        v = gets_no_family_alias(candidates_[c]);
    } else {
        v = reaches(c, a - 1);
        if (v == verdict::yes) {
            const verdict won = wins(c, a - 1);
            v = won == verdict::unknown ? verdict::unknown : (won == verdict::yes ? verdict::no : verdict::yes);
        }
    }
    reach_memo_[key] = v;
    return v;
}

// Given that the claimant reaches attempt a: whether it gets that wide
// alias. It does unless a natural name spells it or another claimant
// reaches it first (a lower attempt, or the same and a host name that
// sorts first). Each step of this asks only of claimants that come before,
// so it ends.
wide_watch::verdict wide_watch::wins(uint32_t c, unsigned a) {
    const candidate& cand = candidates_[c];
    const wide_slot slot = wide_slot_of(cand.family, cand.hash, a);
    if (request_.short_names && digits_only(slot)) return verdict::no;
    const slot_state* state = slots_.find(slot);
    if (state == nullptr || !state->complete) {
        repeats_.late_wide.push_back(slot);
        return verdict::unknown;
    }
    if (state->held) return verdict::no;
    verdict out = verdict::yes;
    for (int32_t i = state->first; i >= 0; i = reach_pool_[static_cast<size_t>(i)].next) {
        const reach r = reach_pool_[static_cast<size_t>(i)];
        if (r.candidate == c) continue;
        const bool first = r.attempt < a ||
                           (r.attempt == a && name_of(candidates_[r.candidate]) < name_of(candidates_[c]));
        if (!first) continue;
        const verdict v = reaches(r.candidate, r.attempt);
        if (v == verdict::yes) return verdict::no;
        if (v == verdict::unknown) out = verdict::unknown;
    }
    return out;
}

}  // namespace host_fs
