// One alias family as a directory pass sees it: the host names that claim
// one of its aliases, the hash values natural names hold, and which
// claimant gets which alias. Private to host_fs.
#pragma once
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host_fs/aliases_internal.h"

namespace host_fs {

// A family has many claimants and their order is sorted out at every cut,
// so a member is small and plain: its host name lives in the family's
// store, and the first sixteen bytes of it, zero-padded, decide most
// comparisons (a host name holds no zero byte, and a shorter one sorts
// first).
struct alias_member {
    uint64_t head[2] = {};
    uint64_t index = 0;
    uint32_t name_at = 0;  // the host name, in the family's store of names
    uint32_t name_size = 0;
    uint32_t position = 0;  // where it stood before a sort: the first of a host name counts
    unsigned first_slot = 0;
    char alias[ALIAS_MAX + 1] = {};  // filled when the family's aliases are handed out, "" for none

    std::string_view alias_name() const { return std::string_view(alias); }
};

// Eight bytes as one number, the first the most significant (one load and
// a byte swap, written so that the compiler sees it).
inline uint64_t eight_bytes(const char* p) {
    uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
    return bits;
}

// Host names in bytewise order (as std::string compares them), eight bytes
// at a time: a family's names are sorted, and they often share a long
// beginning.
inline int compare_names(std::string_view a, std::string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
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

// Told of each claimant a family turns away for good once it holds the
// HASH_VALUES that sort first.
class overflow_watch {
public:
    virtual void dropped(family_key key, std::string_view host_name, uint64_t index) = 0;

protected:
    ~overflow_watch() = default;
};

// Only the HASH_VALUES alias claimants that sort first can get an alias.
// They are collected as they come and cut back to those whenever twice as
// many are held (a tree kept in order at every claimant costs far more);
// after the first cut a claimant sorting at or after `bound` is turned away
// at once.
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

    // Members are added in the order they come; the first of a host name
    // counts.
    void add(std::string_view host_name, uint64_t index);

    // Puts the members in host-name order, one of each name, at most
    // HASH_VALUES of them, and keeps only their names in the store.
    void order_members();

    // Gives each member, in host-name order, the first hash value from its
    // own that neither a natural name nor an earlier member holds, while
    // any is left. key is the family itself.
    void hand_out_aliases(family_key key);

    // The member of that host name, or none.
    const alias_member* member(std::string_view name) const;
};

}  // namespace host_fs
