// Whether a key may have been met before in a read of a folder: a Bloom
// filter of fixed size, so that a read of millions of entries remembers
// what it passed over in a bound it knows beforehand. "No" is certain;
// "maybe" is sometimes wrong, and costs only a second read where it is.
// Header only.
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
        uint64_t* block = &words_[block_of(hash)];
        const uint64_t m = bits_of(hash);
        bool all = true;
        for (unsigned k = 0; k < PROBES; ++k) {
            const unsigned bit = static_cast<unsigned>(m >> (BIT_FIELD * k)) & (BLOCK_BITS - 1);
            uint64_t& word = block[bit / 64];
            const uint64_t mask = uint64_t{1} << (bit % 64);
            all = all && (word & mask) != 0;
            word |= mask;
        }
        return all;
    }

    bool may_hold(uint64_t hash) const {
        if (words_.empty()) return false;
        const uint64_t* block = &words_[block_of(hash)];
        const uint64_t m = bits_of(hash);
        for (unsigned k = 0; k < PROBES; ++k) {
            const unsigned bit = static_cast<unsigned>(m >> (BIT_FIELD * k)) & (BLOCK_BITS - 1);
            if ((block[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) return false;
        }
        return true;
    }

    size_t bytes() const { return words_.capacity() * sizeof(uint64_t); }

private:
    // A key sets three bits of one block of 512 (a cache line), so that it
    // costs one cache miss: the block from the high bits of the hash mixed
    // once, the bits from the high bits of it mixed again (a product's low
    // bits hang on the key's low bits alone).
    static constexpr unsigned PROBES = 3;
    static constexpr unsigned BLOCK_BITS = 512;
    static constexpr unsigned BIT_FIELD = 9;
    static uint64_t mixed(uint64_t hash) {
        hash ^= hash >> 31;
        return hash * 0x9E3779B97F4A7C15ull;
    }
    size_t block_of(uint64_t hash) const { return static_cast<size_t>(mixed(hash) >> (shift_ + 9)) * 8; }
    static uint64_t bits_of(uint64_t hash) {
        const uint64_t m = mixed(mixed(hash)) ^ hash;
        return ((m ^ (m >> 29)) * 0xC2B2AE3D27D4EB4Full) >> (64 - PROBES * BIT_FIELD);
    }

    std::vector<uint64_t> words_;
    unsigned shift_;
};

}  // namespace host_fs
