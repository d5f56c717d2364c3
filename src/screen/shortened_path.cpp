#include "screen/shortened_path.h"

#include "base/text.h"

void shorten_path(const char* path, size_t room, char* out) {
    const size_t length = text_length(path);
    if (length <= room) {
        text_copy(out, path, SHORTENED_PATH_CAPACITY);
        return;
    }
    // The last component starts behind the last "\" but one that only
    // closes it (a directory text may end in "\>"); a head ends behind an
    // earlier one.
    size_t name_end = length;
    if (name_end > 0 && path[name_end - 1] == '>') --name_end;
    if (name_end > 0 && path[name_end - 1] == '\\') --name_end;
    size_t last = 0;
    for (size_t i = 0; i < name_end; ++i) {
        if (path[i] == '\\') last = i + 1;
    }
    const size_t tail = length - last;
    if (tail + 3 > room) {
        // Not even the last component fits: its end, which holds what
        // follows it (the ">" of a directory, the extension of a pattern).
        if (room > 3) {
            text_copy(out, "...", SHORTENED_PATH_CAPACITY);
            text_append(out, path + (length - (room - 3)), SHORTENED_PATH_CAPACITY);
        } else {
            text_copy(out, path + (length - room), SHORTENED_PATH_CAPACITY);
        }
        return;
    }
    size_t head = 0;
    for (size_t i = 0; i + 1 < last; ++i) {
        if (path[i] == '\\' && i + 1 + 4 + tail <= room) head = i + 1;
    }
    text_copy(out, path, head + 1 < SHORTENED_PATH_CAPACITY ? head + 1 : SHORTENED_PATH_CAPACITY);
    text_append(out, head + 4 + tail <= room ? "...\\" : "...", SHORTENED_PATH_CAPACITY);
    text_append(out, path + last, SHORTENED_PATH_CAPACITY);
}
