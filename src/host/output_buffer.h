// Output gathered in a buffer of fixed size so that it reaches its
// descriptor in as few writes as possible: a key's answer in one, a
// command's lines a buffer at a time. What going out does with the bytes
// (a screen's shadow, a failure remembered) is the owner's.
#pragma once
#include <stddef.h>

namespace host {

struct output_buffer {
    char* bytes;
    size_t capacity;
    size_t used;
    // Sends out the bytes held and empties the buffer.
    void (*flush)();
};

// Appends data, the buffer sent out each time it is full.
void buffer_output(output_buffer* out, const char* data, size_t length);

}  // namespace host
