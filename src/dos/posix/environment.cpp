// The machine's environment is the host process's.
#include <stdlib.h>
#include <string.h>

#include "dos/dos.h"

bool dos_get_environment(const char* name, char* text, size_t capacity) {
    const char* value = getenv(name);
    if (value == nullptr || capacity == 0) return false;
    const size_t length = strnlen(value, capacity - 1);
    memcpy(text, value, length);
    text[length] = 0;
    return true;
}
