// One alias family as a directory pass sees it: the host names that claim
// one of its aliases, the hash values natural names hold, and which
// claimant gets which alias. Private to host_fs.
//
// The rule it keeps: the claimants, in host-name order (bytewise), each
// take the first hash value from their own on, wrapping round, that no
// natural name and no earlier claimant holds, while any is left. Only the
// first `family_values()` claimants can get one, so a family never holds
// more than twice that many, however large the directory.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "naming/aliases_internal.h"

namespace host_fs {

// How many hash values a family hands out: HASH_VALUES, or fewer where the
// tests ask for small families (small_families.h). Asked for every
// claimant, so it is read in place.
extern unsigned family_values_in_use;
inline unsigned family_values() { return family_values_in_use; }

// A family has many claimants and their order is sorted out at every cut,
// so a member is small and plain: its host name lives in the family's
// store.
struct alias_member {
    uint64_t index = 0;
    uint32_t name_at = 0;  // the host name, in the family's store of names
    uint32_t name_size = 0;
    uint32_t position = 0;  // where it stood before a sort: the first of a host name counts
    unsigned first_slot = 0;
    char alias[ALIAS_MAX + 1] = {};  // filled when the family's aliases are handed out, "" for none

    std::string_view alias_name() const { return std::string_view(alias); }
};

// Told of each claimant a family turns away for good once it holds the
// family_values() that sort first.
class overflow_watch {
public:
    virtual void dropped(family_key key, std::string_view host_name, uint64_t index) = 0;

protected:
    ~overflow_watch() = default;
};

// The claimants are collected as they come and cut back to the first ones
// whenever twice as many are held (a tree kept in order at every claimant
// costs far more); after the first cut a claimant sorting at or after
// `bound` is turned away at once.
struct family_state {
    family_key key = NO_FAMILY;
    overflow_watch* watch = nullptr;
    std::bitset<HASH_VALUES> held;  // values spelled by natural names
    size_t held_count = 0;
    std::vector<alias_member> members;
    std::string names;  // the members' host names, one after the other
    std::string bound;
    bool bounded = false;
    bool needs_aliases = false;
    bool natural_untracked = false;  // natural names seen but not remembered

    std::string_view host_name(const alias_member& m) const {
        return std::string_view(names).substr(m.name_at, m.name_size);
    }

    // A value a natural name spells, or that the volume keeps for its own
    // short names: no claimant gets it. False when it was held already.
    bool hold(unsigned slot);

    // On a volume that keeps short names an alias never has only digits
    // after its "~": those values are held from the start.
    void hold_digit_values();

    // Whether a claimant of that host name is turned away at once: the
    // family holds family_values() that sort before it.
    bool turns_away(std::string_view host_name) const { return bounded && host_name.compare(bound) >= 0; }

    // Members are added in the order they come; the first of a host name
    // counts.
    void add(std::string_view host_name, uint64_t index);

    // Puts the members in host-name order, one of each name, at most
    // family_values() of them, and keeps only their names in the store.
    void order_members();

    // Gives each member, in host-name order, the first hash value from its
    // own that neither a natural name nor an earlier member holds, while
    // any is left.
    void hand_out_aliases();

    // The member of that host name, or none.
    const alias_member* member(std::string_view name) const;
};

}  // namespace host_fs
