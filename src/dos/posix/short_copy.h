// Copies of a few bytes without a call: the console's output is made of
// pieces of a few bytes each, hundreds of them a key, and a call to memcpy
// costs more than the copy itself.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace short_copy {

constexpr size_t MAX = 16;

// Copies n bytes, 0 < n <= MAX, in two pieces that may overlap; nothing
// outside the n bytes of either side is touched.
[[gnu::always_inline]] inline void copy(void* to, const void* from, size_t n) {
    auto* t = static_cast<uint8_t*>(to);
    const auto* f = static_cast<const uint8_t*>(from);
    if (n >= 8) {
        uint64_t head;
        uint64_t tail;
        memcpy(&head, f, 8);
        memcpy(&tail, f + n - 8, 8);
        memcpy(t, &head, 8);
        memcpy(t + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head;
        uint32_t tail;
        memcpy(&head, f, 4);
        memcpy(&tail, f + n - 4, 4);
        memcpy(t, &head, 4);
        memcpy(t + n - 4, &tail, 4);
    } else {
        const uint8_t first = f[0];
        const uint8_t middle = f[n / 2];
        const uint8_t last = f[n - 1];
        t[0] = first;
        t[n / 2] = middle;
        t[n - 1] = last;
    }
}

}  // namespace short_copy
