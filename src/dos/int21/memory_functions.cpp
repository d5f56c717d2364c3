// The memory and string functions the compiler emits calls to, even in
// freestanding code. Written with string instructions so that the
// compiler cannot turn them back into calls to themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* target, const void* source, size_t length) {
    void* d = target;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(length) : : "memory");
    return target;
}

void* memmove(void* target, const void* source, size_t length) {
    if (target <= source || static_cast<const uint8_t*>(source) + length <= target) {
        return memcpy(target, source, length);
    }
    // Overlapping with the target above the source: copy from the end.
    void* d = static_cast<uint8_t*>(target) + length - 1;
    const void* s = static_cast<const uint8_t*>(source) + length - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(length) : : "memory");
    return target;
}

void* memset(void* target, int value, size_t length) {
    void* d = target;
    asm volatile("rep stosb" : "+D"(d), "+c"(length) : "a"(value) : "memory");
    return target;
}

int memcmp(const void* a, const void* b, size_t length) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < length; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}
}
