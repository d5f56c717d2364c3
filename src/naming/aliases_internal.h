// Aliases, private to host_fs: the name a host name takes when it has no
// natural 8.3 name. Holds: the alias family (the alias without its hash
// characters) packed in one number, the two-character aliases of a family,
// and the wide aliases its claimants take once all of those are taken,
// with the fixed hashes that choose them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace host_fs {

constexpr unsigned HASH_VALUES = 36 * 36;  // two characters 0-9A-Z

// An alias family packed into one number: the prefix (1 to 5 characters)
// in bytes 0 to 4, the extension (0 to 3) in bytes 5 to 7, zero-padded.
// Valid characters are never zero, so the packing is exact, and the scan
// can look families up for every entry of a huge directory without
// building texts. 0 stands for no family.
using family_key = uint64_t;
constexpr family_key NO_FAMILY = 0;

// Hash value of the host name's alias at step 0.
unsigned first_slot_of(std::string_view host_name);

// The alias spelled by a family and a hash value; its "~" stands right
// after the prefix. alias_text writes it (at most ALIAS_MAX characters, no
// terminating zero) and gives its length.
constexpr size_t ALIAS_MAX = 12;
std::string alias_from_family(family_key family, unsigned slot);
size_t alias_text(family_key family, unsigned slot, char* out);
size_t family_prefix_length(family_key family);


// When all HASH_VALUES aliases of a family are taken, its further
// claimants take wider aliases: first the prefix cut to three characters and
// four hash characters (level 2, REP~K3ZQ.CSV), then to one character and
// six (level 3, R~K3ZQ12.CSV). One space of level-2 or level-3 names is
// shared by every family whose prefix begins alike. A claimant tries its
// attempts in turn: attempt 0 is its level-2 value, the later ones level-3
// values, each from a fixed hash of the host name.
constexpr unsigned WIDE_ATTEMPTS = 4;
struct wide_slot {
    family_key space = NO_FAMILY;  // the cut prefix and the extension, packed as a family
    uint8_t level = 0;             // 2 or 3; 0 for none
    uint32_t value = 0;            // 36^4 or 36^6 values
    bool operator==(const wide_slot&) const = default;
};
constexpr unsigned WIDE_ATTEMPTS_MAX = 64;
constexpr uint32_t LEVEL2_VALUES = 36u * 36u * 36u * 36u;
constexpr uint32_t LEVEL3_VALUES = 36u * 36u * 36u * 36u * 36u * 36u;

// Fixed for all time, like the hash of the two-character aliases: a DOS
// name must not change between runs or builds. The host name is taken in
// words of eight bytes, the first byte the lowest (the last word
// overlapping the one before), and the values come from the hash's bits by
// multiplication rather than division.
inline uint64_t wide_hash(std::string_view host_name) {
    const size_t size = host_name.size();
    uint64_t hash = 0x6A09E667F3BCC908ull ^ size;
    auto byte = [host_name](size_t at, unsigned shift) {
        return static_cast<uint64_t>(static_cast<unsigned char>(host_name[at])) << shift;
    };
    auto word = [byte](size_t from) {
        return byte(from, 0) | byte(from + 1, 8) | byte(from + 2, 16) | byte(from + 3, 24) | byte(from + 4, 32) |
               byte(from + 5, 40) | byte(from + 6, 48) | byte(from + 7, 56);
    };
    auto step = [&hash](uint64_t bits) {
        hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8) step(word(i));
        step(word(size - 8));
    } else {
        uint64_t bits = 0;
        for (size_t i = 0; i < size; ++i) bits |= byte(i, static_cast<unsigned>(8 * i));
        step(bits);
    }
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    hash ^= hash >> 32;
    return hash;
}
// Attempt 0 takes a level-2 value from the high bits; the later attempts
// step through the level-3 values from a start by a stride of the name's
// own (double hashing), never 0.
inline void wide_values(uint64_t hash, unsigned count, uint32_t* values) {
    const uint64_t high = hash >> 32;
    const uint64_t low = hash & 0xFFFFFFFFu;
    values[0] = static_cast<uint32_t>((high * LEVEL2_VALUES) >> 32);
    uint64_t value = ((high ^ (low << 7 & 0xFFFFFFFFu)) * LEVEL3_VALUES) >> 32;
    const uint64_t stride = ((low * (LEVEL3_VALUES - 1)) >> 32) + 1;
    for (unsigned a = 1; a < count; ++a) {
        values[a] = static_cast<uint32_t>(value);
        value += stride;
        if (value >= LEVEL3_VALUES) value -= LEVEL3_VALUES;
    }
}
wide_slot wide_slot_of(family_key family, uint64_t hash, unsigned attempt);
// Writes the name of a wide slot (at most ALIAS_MAX characters, no zero).
size_t wide_alias_text(const wide_slot& slot, char* out);

}  // namespace host_fs
