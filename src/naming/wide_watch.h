// The wide-alias watch of a directory pass. Private to host_fs.
//
// The rule it keeps: claimants that get no alias of their family contest
// wide aliases (aliases_internal.h); each wide alias goes to the claimant reaching
// it with the lowest attempt and, among those, the host name that sorts
// first (bytewise), unless a natural name spells it. On a volume that
// keeps short names a wide alias with only digits after its "~" goes to
// nobody.
//
// A wide alias space has millions of values, so a batch entry has a
// handful of competitors at most: the watch follows the wide aliases of
// the batch entries and records every claimant that reaches one.
// Competitors that come before a batch entry share the first character and
// extension of every wide alias it could be listed under, so they may
// match too and are batch entries themselves. Watching costs a hash of
// every claimant, and no claimant can be without a family alias before
// some family holds half its values: the watch starts then, and takes up
// the claimants met so far from the families' members, all still held at
// that point. What it needed and did not watch from the start is a reason
// to repeat the pass.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "naming/alias_family.h"
#include "naming/aliases_internal.h"
#include "naming/directory_pass.h"
#include "naming/flat_map_internal.h"
#include "naming/matching_internal.h"

namespace host_fs {

using family_map = flat_map<family_key, family_state>;

class wide_watch {
public:
    wide_watch(const pass_request& request, const family_map& families, repeat_reasons& repeats)
        : request_(request), families_(families), repeats_(repeats) {}

    bool active() const { return active_; }
    // Starts watching (the batch and the claimants met so far are the
    // caller's to add), and takes up the natural names that spelled wide
    // aliases before.
    void start() { active_ = true; }
    void take_up_naturals();

    // Watches the wide aliases a claimant may end under; complete when
    // every claimant reaching them from here on is recorded.
    void watch(std::string_view host_name, family_key family, bool complete);
    // A batch entry's wide aliases, or the one its natural name spells
    // (which a claimant after it may need to know is held).
    void watch_entry(std::string_view host_name, const name_info& info);
    void watch_slot(const wide_slot& slot, bool complete);

    // A natural name that spells a wide alias.
    void natural_met(const wide_slot& slot);
    // Records a claimant of a tracked family at every watched wide alias it
    // reaches.
    void note_claimant(std::string_view host_name, family_key family, uint64_t index);
    // Whether a claimant of a family nobody tracks reaches a watched wide
    // alias: then the pass must be repeated with its family tracked.
    bool reaches_watched(std::string_view host_name, family_key family) const;

    // Whether a claimant without an alias of its family could be listed:
    // one of its wide aliases may match.
    bool may_be_wanted(std::string_view host_name, family_key family) const;

    // The claimant's family has no alias left for it: the first of its wide
    // aliases it wins, "" when the pass cannot tell.
    std::string name_of(uint64_t index);

private:
    enum class verdict : uint8_t { no, yes, unknown };

    // A claimant that reaches a watched wide alias, at one of its attempts;
    // the reaches of one alias are a list threaded through one pool.
    struct reach {
        uint32_t candidate;
        uint32_t attempt;
        int32_t next;
    };
    struct slot_state {
        bool held = false;      // a natural name spells it
        bool complete = false;  // every claimant reaching it is recorded
        int32_t first = -1;     // its reaches, in the pool
    };
    struct candidate {
        uint64_t index;
        family_key family;
        uint64_t hash;
        uint32_t name_at;  // the host name, in the store of candidate names
        uint32_t name_size;
    };

    static constexpr size_t WATCHED_BITS = 1 << 16;
    static constexpr size_t NATURAL_WIDE_KEPT = 4096;

    bool may_watch(uint32_t value) const;
    uint32_t candidate_of(std::string_view host_name, family_key family, uint64_t hash, uint64_t index);
    std::string_view name_of(const candidate& c) const;
    verdict gets_no_family_alias(const candidate& c);
    verdict reaches(uint32_t c, unsigned a);
    verdict wins(uint32_t c, unsigned a);

    const pass_request& request_;
    const family_map& families_;
    repeat_reasons& repeats_;
    bool active_ = false;
    flat_map<wide_slot, slot_state> slots_;
    std::vector<uint64_t> watched_values_;  // made when the first is watched
    std::vector<candidate> candidates_;
    std::string candidate_names_;
    flat_map<uint64_t, uint32_t> candidate_by_index_;
    std::vector<reach> reach_pool_;
    std::unordered_map<uint64_t, verdict> reach_memo_;
    std::vector<wide_slot> natural_seen_;  // before the watch starts
};

}  // namespace host_fs
