// Who gets which alias of one family.
#include "naming/alias_family.h"

#include <algorithm>
#include <utility>

#include "host_fs/for_tests.h"

namespace host_fs {
namespace {

constexpr size_t MEMBERS_BEFORE_ROOM = 64;

}  // namespace

unsigned family_values_in_use = HASH_VALUES;

void use_family_values(unsigned values) {
    family_values_in_use = values == 0 || values > HASH_VALUES ? HASH_VALUES : values;
}

bool family_state::hold(unsigned slot) {
    if (slot >= family_values() || held.test(slot)) return false;
    held.set(slot);
    ++held_count;
    return true;
}

void family_state::hold_digit_values() {
    constexpr unsigned DIGITS = 10;
    for (unsigned high = 0; high < DIGITS; ++high) {
        for (unsigned low = 0; low < DIGITS; ++low) hold(high * 36 + low);
    }
}

void family_state::add(std::string_view host_name, uint64_t index) {
    alias_member m;
    m.name_at = static_cast<uint32_t>(names.size());
    m.name_size = static_cast<uint32_t>(host_name.size());
    m.index = index;
    m.first_slot = first_slot_of(host_name) % family_values();
    // A family that keeps growing gets room for all it can hold at once:
    // growing by doubling would copy it and touch twice the memory.
    if (members.size() == MEMBERS_BEFORE_ROOM) {
        members.reserve(2 * family_values());
        names.reserve(2 * family_values() * (names.size() / MEMBERS_BEFORE_ROOM + 1));
    }
    names.append(host_name);
    members.push_back(m);
}

// Those kept from an earlier cut come before any added since, so the
// position of a member breaks a tie between equal names.
void family_state::order_members() {
    if (members.empty()) return;
    for (uint32_t i = 0; i < members.size(); ++i) members[i].position = i;
    std::sort(members.begin(), members.end(), [this](const alias_member& a, const alias_member& b) {
        const int c = host_name(a).compare(host_name(b));
        return c != 0 ? c < 0 : a.position < b.position;
    });
    const size_t limit = family_values();
    size_t kept = 0;
    std::string kept_names;
    kept_names.reserve(names.size());
    std::string_view last_kept;  // names view the old store until the loop is done
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string_view name = host_name(members[i]);
        if (kept > 0 && name == last_kept) continue;
        if (kept == limit) {
            if (watch == nullptr) break;
            watch->dropped(key, name, members[i].index);
            last_kept = name;
            continue;
        }
        last_kept = name;
        alias_member m = members[i];
        m.name_at = static_cast<uint32_t>(kept_names.size());
        kept_names.append(name);
        members[kept++] = m;
    }
    members.resize(kept);
    names = std::move(kept_names);
    if (members.size() < limit) return;
    bound = host_name(members.back());
    bounded = true;
}

void family_state::hand_out_aliases() {
    order_members();
    const unsigned values = family_values();
    std::bitset<HASH_VALUES> taken = held;
    size_t free_values = values - held_count;
    for (alias_member& m : members) {
        if (free_values == 0) break;
        unsigned slot = m.first_slot;
        while (taken.test(slot)) slot = (slot + 1) % values;
        taken.set(slot);
        --free_values;
        m.alias[alias_text(key, slot, m.alias)] = 0;
    }
}

const alias_member* family_state::member(std::string_view name) const {
    auto it = std::lower_bound(members.begin(), members.end(), name,
                               [this](const alias_member& m, std::string_view n) { return host_name(m) < n; });
    return it != members.end() && host_name(*it) == name ? &*it : nullptr;
}

}  // namespace host_fs
