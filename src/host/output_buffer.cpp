#include "host/output_buffer.h"

#include <string.h>

namespace host {

void buffer_output(output_buffer* out, const char* data, size_t length) {
    while (length > 0) {
        if (out->used == out->capacity) out->flush();
        const size_t room = out->capacity - out->used;
        const size_t part = length < room ? length : room;
        memcpy(out->bytes + out->used, data, part);
        out->used += part;
        data += part;
        length -= part;
    }
}

}  // namespace host
