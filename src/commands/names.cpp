#include "commands/names.h"

void name_without_blanks(const char* name, char* out) {
    int n = 0;
    for (int i = 0; i < NAME_WIDTH && name[i] != 0; ++i) {
        if (name[i] != ' ') out[n++] = name[i];
    }
    out[n] = 0;
}

// A name without blanks of its own comes back to the same display form.
bool command_name(const file_entry* entry, char* out) {
    name_without_blanks(entry->name, out);
    char shown[NAME_WIDTH];
    display_name(out, entry->attr, shown);
    for (int i = 0; i < NAME_WIDTH; ++i) {
        if (shown[i] != entry->name[i]) return false;
    }
    return true;
}
