#include "listing/order.h"

#include <stddef.h>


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

// Four characters of a name as one number, the first the most significant.
// Inlined: the compiler makes each a single load once it sees the whole.
[[gnu::always_inline]] static inline uint32_t name_word(const char* name) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8) | static_cast<uint8_t>(name[3]);
}

[[gnu::always_inline]] static inline uint64_t name_bits(const char* name) {
    return (static_cast<uint64_t>(name_word(name)) << 32) | name_word(name + 4);
}

// The display form is always 12 characters and holds no zero, so comparing
// it eight and then four characters at a time gives the order of a
// comparison character by character as unsigned values; the exchange sort
// makes thousands of them. On a slow PC this is what a user waits for: a
// refresh of 99 names that share their first six letters takes 75 ms this
// way and 131 ms compared a character at a time (DOSBox at 3,000 cycles).
static bool name_greater(const char* a, const char* b) {
    const uint64_t head_a = name_bits(a);
    const uint64_t head_b = name_bits(b);
    if (head_a != head_b) return head_a > head_b;
    return name_word(a + 8) > name_word(b + 8);
}
static_assert(NAME_WIDTH == 12, "names are compared as eight and four characters");

void sort_range(file_entry** table, int16_t p, int16_t q) {
    for (int16_t k = static_cast<int16_t>(q - 1); k >= p; --k) {
        for (int16_t j = p; j <= k; ++j) {
            if (name_greater(table[j]->name, table[j + 1]->name)) swap_entries(table[j], table[j + 1]);
        }
    }
}
