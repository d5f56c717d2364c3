#include "listing/order.h"

#include <stddef.h>

#include "base/text.h"

static bool is_directory(const file_entry* e) { return (e->attr & ATTR_DIRECTORY) != 0; }

// Records keep their slots; only the contents move, and each mark stays
// with its record.
// The contents are everything in front of the mark, so they move as one
// block; the sort makes thousands of exchanges.
constexpr size_t CONTENTS_SIZE = offsetof(file_entry, mark);
static_assert(offsetof(file_entry, mark) == offsetof(file_entry, size) + sizeof(uint64_t) &&
                  offsetof(file_entry, size) > offsetof(file_entry, date) &&
                  offsetof(file_entry, date) > offsetof(file_entry, time) &&
                  offsetof(file_entry, time) > offsetof(file_entry, attr) &&
                  offsetof(file_entry, attr) > offsetof(file_entry, name),
              "the mark comes after all the contents");

void swap_entries(file_entry* a, file_entry* b) {
    char kept[CONTENTS_SIZE];
    __builtin_memcpy(kept, a, CONTENTS_SIZE);
    __builtin_memcpy(a, b, CONTENTS_SIZE);
    __builtin_memcpy(b, kept, CONTENTS_SIZE);
}

void dirs_to_front(file_entry** table, int16_t last_index) {
    if (last_index < 0) return;
    for (int16_t i = 0; i <= last_index - 1; ++i) {
        if (is_directory(table[i])) continue;
        int16_t j = i + 1;
        while (j <= last_index && !is_directory(table[j])) ++j;
        if (j > last_index) return;
        swap_entries(table[i], table[j]);
    }
}

static int16_t leading_directories(file_entry** table, int16_t last_index) {
    int16_t n = 0;
    while (n <= last_index && is_directory(table[n])) ++n;
    return n;
}

void sort_dir_part(file_entry** table, int16_t last_index) {
    if (last_index < 0) return;
    int16_t count = leading_directories(table, last_index);
    if (count >= 2) sort_range(table, 0, static_cast<int16_t>(count - 1));
}

void sort_file_part(file_entry** table, int16_t last_index) {
    if (last_index < 0) return;
    int16_t f = leading_directories(table, last_index);
    if (f < last_index) sort_range(table, f, last_index);
}

// The display names are all 12 characters: byte by byte they give the
// order of the names as unsigned values.
static bool name_greater(const char* a, const char* b) { return text_compare(a, b) > 0; }

void sort_range(file_entry** table, int16_t p, int16_t q) {
    for (int16_t k = static_cast<int16_t>(q - 1); k >= p; --k) {
        for (int16_t j = p; j <= k; ++j) {
            if (name_greater(table[j]->name, table[j + 1]->name)) swap_entries(table[j], table[j + 1]);
        }
    }
}
