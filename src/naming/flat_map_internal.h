// The small hash map a directory pass looks its families and names up in.
// Private to the naming rules; header only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "naming/aliases_internal.h"
#include "naming/names_internal.h"

namespace host_fs {

// Keys differ in any of their bytes (names of one directory often only in
// the last ones), so the table takes the high bits of a multiplication,
// which depend on every bit of the key (Fibonacci hashing).
constexpr uint64_t FIBONACCI = 0x9E3779B97F4A7C15ull;
inline uint64_t hash_key(family_key key) { return key * FIBONACCI; }
inline uint64_t hash_key(const wide_slot& key) {
    return (key.space ^ ((static_cast<uint64_t>(key.value) << 2 | key.level) * 0xC2B2AE3D27D4EB4Full)) * FIBONACCI;
}
inline uint64_t hash_key(const natural_key& key) { return (key.base ^ (key.ext * 0xC2B2AE3D27D4EB4Full)) * FIBONACCI; }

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

}  // namespace host_fs
