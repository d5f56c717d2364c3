// Records of the texts handed to a child (child_text.h).
#include "host_fs/child_text.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace host_fs {

void append_number(std::string* text, uint64_t value, char after) {
    char number[32];
    snprintf(number, sizeof number, "%" PRIu64 "%c", value, after);
    *text += number;
}

void append_identity(std::string* text, const file_identity& id) {
    append_number(text, id.dev, ':');
    append_number(text, id.ino, ':');
    append_number(text, id.born, ':');
}

// A host path or name may hold any byte but the zero: it goes with its length.
void append_counted(std::string* text, const std::string& value, char after) {
    append_number(text, value.size(), ':');
    *text += value;
    *text += after;
}

bool read_number(const char** p, uint64_t* value, char after) {
    if (**p < '0' || **p > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = strtoull(*p, &end, 10);
    if (errno != 0 || *end != after) return false;
    *value = n;
    *p = end + 1;
    return true;
}

bool read_identity(const char** p, file_identity* id) {
    return read_number(p, &id->dev, ':') && read_number(p, &id->ino, ':') && read_number(p, &id->born, ':');
}

bool read_counted(const char** p, std::string* value, char after) {
    uint64_t length = 0;
    if (!read_number(p, &length, ':')) return false;
    for (uint64_t i = 0; i < length; ++i) {
        if ((*p)[i] == 0) return false;
    }
    if ((*p)[length] != after) return false;
    value->assign(*p, length);
    *p += length + 1;
    return true;
}

}  // namespace host_fs
