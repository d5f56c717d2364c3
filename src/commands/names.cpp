#include "commands/names.h"

#include "base/shown_text.h"

void name_without_blanks(const char* name, char* out) {
    int n = 0;
    for (int i = 0; i < NAME_WIDTH && name[i] != 0; ++i) {
        if (name[i] != ' ') out[n++] = name[i];
    }
    out[n] = 0;
}

// A name without blanks of its own comes back to the same display form.
bool nameable(const file_entry* entry) {
    if (holds_control_byte(entry->name, NAME_WIDTH)) return false;
    char bare[NAME_WIDTH + 1];
    name_without_blanks(entry->name, bare);
    char shown[NAME_WIDTH];
    display_name(bare, entry->attr, shown);
    for (int i = 0; i < NAME_WIDTH; ++i) {
        if (shown[i] != entry->name[i]) return false;
    }
    return true;
}

size_t folder_part_length(const char* pattern) {
    size_t length = 0;
    for (size_t i = 0; pattern[i] != 0; ++i) {
        if (pattern[i] == '\\' || pattern[i] == '/') length = i + 1;
    }
    if (length == 0 && pattern[0] != 0 && pattern[1] == ':') length = 2;
    return length;
}

void listed_name(const char* pattern, const char* name, char* out) {
    size_t part = folder_part_length(pattern);
    // A pattern holds fewer characters than its capacity; out never takes more.
    if (part > PATTERN_CAPACITY - 1) part = PATTERN_CAPACITY - 1;
    for (size_t i = 0; i < part; ++i) out[i] = pattern[i] == '/' ? '\\' : pattern[i];
    name_without_blanks(name, out + part);
}
