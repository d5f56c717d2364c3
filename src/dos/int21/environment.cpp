// The program's environment: the block of "NAME=value" texts, each ended by
// a zero and the whole by one more, whose segment DOS puts in the PSP.
#include "dos/dos.h"
#include "dos/int21/int21.h"

namespace {

constexpr uint16_t PSP_ENVIRONMENT = 0x2C;
// A block holds at most 32 KiB; nothing past it is read.
constexpr uint16_t BLOCK_LIMIT = 0x8000;

char byte_at(uint16_t segment, uint16_t offset) {
    char c = 0;
    far_copy(segment, offset, &c, 1);
    return c;
}

}  // namespace

bool dos_get_environment(const char* name, char* text, size_t capacity) {
    uint16_t segment = 0;
    far_copy(own_segment(), PSP_ENVIRONMENT, &segment, sizeof segment);
    if (segment == 0 || capacity == 0) return false;
    uint16_t at = 0;
    while (at < BLOCK_LIMIT && byte_at(segment, at) != 0) {
        uint16_t i = 0;
        while (name[i] != 0 && at + i < BLOCK_LIMIT && byte_at(segment, static_cast<uint16_t>(at + i)) == name[i]) ++i;
        uint16_t next = static_cast<uint16_t>(at + i);
        if (name[i] == 0 && next < BLOCK_LIMIT && byte_at(segment, next) == '=') {
            size_t n = 0;
            for (++next; next < BLOCK_LIMIT && n + 1 < capacity; ++next) {
                const char c = byte_at(segment, next);
                if (c == 0) break;
                text[n++] = c;
            }
            text[n] = 0;
            return true;
        }
        while (next < BLOCK_LIMIT && byte_at(segment, next) != 0) ++next;
        at = static_cast<uint16_t>(next + 1);
    }
    return false;
}
