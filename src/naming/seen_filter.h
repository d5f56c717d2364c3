// Whether a key may have been met before in a read of a folder: a Bloom
// filter of fixed size, so that a read of millions of entries remembers
// what it passed over in a bound it knows beforehand. "No" is certain;
// "maybe" is sometimes wrong, and costs only a second read where it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host_fs {

class seen_filter {
public:
    // 2^bits_log2 bits; the memory is taken on the first key.
    explicit seen_filter(unsigned bits_log2) : shift_(64 - bits_log2) {}
    // Bits enough for about `keys` keys at `bits_per_key`, within the bounds.
    static unsigned size_for(size_t keys, size_t bits_per_key, unsigned min_log2, unsigned max_log2) {
        unsigned log2 = min_log2;
        while (log2 < max_log2 && (size_t{1} << log2) < keys * bits_per_key) ++log2;
        return log2;
    }

    // Notes the key; whether it may have been noted before.
    bool note(uint64_t hash) {
        if (words_.empty()) words_.assign((size_t{1} << (64 - shift_)) / 64, 0);
        bool all = true;
        for (unsigned k = 0; k < PROBES; ++k) {
            const uint64_t bit = probe(hash, k);
            uint64_t& word = words_[bit / 64];
            const uint64_t mask = uint64_t{1} << (bit % 64);
            all = all && (word & mask) != 0;
            word |= mask;
        }
        return all;
    }

    bool may_hold(uint64_t hash) const {
        if (words_.empty()) return false;
        for (unsigned k = 0; k < PROBES; ++k) {
            const uint64_t bit = probe(hash, k);
            if ((words_[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) return false;
        }
        return true;
    }

    size_t bytes() const { return words_.capacity() * sizeof(uint64_t); }

private:
    static constexpr unsigned PROBES = 3;
    // Each probe takes the high bits of its own multiple of the hash.
    uint64_t probe(uint64_t hash, unsigned k) const {
        static constexpr uint64_t MIX[PROBES] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
        return ((hash ^ (hash >> 31)) * MIX[k]) >> shift_;
    }

    std::vector<uint64_t> words_;
    unsigned shift_;
};

}  // namespace host_fs
