// 64-bit division for the compiler's calls. libgcc's versions are 32-bit
// protected-mode objects and do not run here.
#include <stdint.h>

namespace {

uint64_t divide(uint64_t n, uint64_t d, uint64_t* remainder) {
    if (d == 0) {
        // As the CPU does for a 32-bit division by zero.
        asm volatile("int $0");
        if (remainder) *remainder = n;
        return ~0ull;
    }
    const uint32_t d_low = static_cast<uint32_t>(d);
    if ((d >> 32) == 0) {
        // Two hardware divisions: the high half, then the remainder with
        // the low half, which cannot overflow since the remainder < d.
        const uint32_t n_high = static_cast<uint32_t>(n >> 32);
        const uint32_t q_high = n_high / d_low;
        uint32_t r = n_high % d_low;
        uint32_t q_low;
        asm("divl %[d]" : "=a"(q_low), "+d"(r) : "a"(static_cast<uint32_t>(n)), [d] "rm"(d_low));
        if (remainder) *remainder = r;
        return (static_cast<uint64_t>(q_high) << 32) | q_low;
    }
    // The divisor has a high half, so the quotient fits in 32 bits.
    // The high half of n alone is below d: start the long division there.
    uint64_t r = n >> 32;
    uint32_t q = 0;
    for (int bit = 31; bit >= 0; --bit) {
        // With the top bit of r set, the shifted value passes 2^64 and so
        // exceeds d; the wrapped subtraction still gives the right rest.
        const bool overflow = (r >> 63) != 0;
        r = (r << 1) | ((n >> bit) & 1);
        if (overflow || r >= d) {
            r -= d;
            q |= 1u << bit;
        }
    }
    if (remainder) *remainder = r;
    return q;
}

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t n, uint64_t d) { return divide(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
    uint64_t r;
    divide(n, d, &r);
    return r;
}

uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder) { return divide(n, d, remainder); }

int64_t __divdi3(int64_t n, int64_t d) {
    const uint64_t q = divide(magnitude(n), magnitude(d), nullptr);
    return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

int64_t __divmoddi4(int64_t n, int64_t d, int64_t* remainder) {
    uint64_t r;
    const uint64_t q = divide(magnitude(n), magnitude(d), &r);
    *remainder = static_cast<int64_t>(n < 0 ? 0 - r : r);
    return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

int64_t __moddi3(int64_t n, int64_t d) {
    uint64_t r;
    divide(magnitude(n), magnitude(d), &r);
    return static_cast<int64_t>(n < 0 ? 0 - r : r);
}
}
