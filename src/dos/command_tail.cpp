#include "dos/command_tail.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t'; }
bool is_end(char c) { return c == '\r' || c == 0; }

}  // namespace

int split_command_tail(const char* text, size_t length, char* storage, size_t storage_size, char** args, int max_args) {
    size_t in = 0;
    size_t out = 0;
    int count = 0;
    while (count < max_args) {
        while (in < length && is_separator(text[in])) ++in;
        if (in >= length || is_end(text[in])) break;
        if (out >= storage_size) break;
        args[count++] = storage + out;
        bool quoted = false;
        while (in < length && !is_end(text[in]) && (quoted || !is_separator(text[in]))) {
            const char c = text[in++];
            if (c == '"') {
                quoted = !quoted;
            } else if (out + 1 < storage_size) {
                storage[out++] = c;
            }
        }
        storage[out++] = 0;
    }
    return count;
}
