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
        uint64_t& word = words_[index(hash)];
        const uint64_t bits = bits_of(hash);
        const bool all = (word & bits) == bits;
        word |= bits;
        return all;
    }

    bool may_hold(uint64_t hash) const {
        if (words_.empty()) return false;
        const uint64_t bits = bits_of(hash);
        return (words_[index(hash)] & bits) == bits;
    }

    size_t bytes() const { return words_.capacity() * sizeof(uint64_t); }

private:
    // A key sets three bits of one word, so that it costs one cache miss:
    // the word from the high bits of the hash mixed once, the bits from the
    // high bits of it mixed again (a product's low bits hang on the key's
    // low bits alone).
    static uint64_t mixed(uint64_t hash) {
        hash ^= hash >> 31;
        return hash * 0x9E3779B97F4A7C15ull;
    }
    size_t index(uint64_t hash) const { return static_cast<size_t>(mixed(hash) >> (shift_ + 6)); }
    static uint64_t bits_of(uint64_t hash) {
        const uint64_t m = mixed(mixed(hash)) ^ hash;
        const uint64_t top = (m ^ (m >> 29)) * 0xC2B2AE3D27D4EB4Full;
        return uint64_t{1} << (top >> 58) | uint64_t{1} << (top >> 52 & 63) | uint64_t{1} << (top >> 46 & 63);
    }

    std::vector<uint64_t> words_;
    unsigned shift_;
};

}  // namespace host_fs
