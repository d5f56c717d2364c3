#include "commands/names.h"

void name_without_blanks(const char* name, char* out) {
    int n = 0;
    for (int i = 0; i < NAME_WIDTH && name[i] != 0; ++i) {
        if (name[i] != ' ') out[n++] = name[i];
    }
    out[n] = 0;
}
