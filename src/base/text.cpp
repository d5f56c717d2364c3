#include "base/text.h"

#include "dos/dos.h"

size_t text_length(const char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void text_copy(char* target, const char* source, size_t capacity) {
    if (capacity == 0) return;
    size_t n = 0;
    while (source[n] != 0 && n + 1 < capacity) {
        target[n] = source[n];
        ++n;
    }
    target[n] = 0;
}

void text_append(char* target, const char* source, size_t capacity) {
    size_t n = text_length(target);
    if (n < capacity) text_copy(target + n, source, capacity - n);
}

int text_compare(const char* a, const char* b) {
    size_t i = 0;
    while (a[i] != 0 && a[i] == b[i]) ++i;
    return static_cast<int>(static_cast<uint8_t>(a[i])) - static_cast<int>(static_cast<uint8_t>(b[i]));
}

void memory_fill(void* target, uint8_t value, size_t length) {
    uint8_t* p = static_cast<uint8_t*>(target);
    for (size_t i = 0; i < length; ++i) p[i] = value;
}

void put_raw(const char* text) { dos_write(text, text_length(text)); }

void put_field(const char* field, size_t width) { dos_write(field, width); }

void put_text(const char* text) {
    const char* start = text;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == '\n') {
            dos_write(start, static_cast<size_t>(p - start));
            put_line_end();
            start = p + 1;
        }
    }
    put_raw(start);
}

void put_line(const char* text) {
    put_text(text);
    put_line_end();
}

void put_line_end() { dos_write("\r\n", 2); }
