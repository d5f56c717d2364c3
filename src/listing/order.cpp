#include "listing/order.h"

#include "startup/text.h"

static bool is_directory(const file_entry* e) { return (e->attr & ATTR_DIRECTORY) != 0; }

// Records keep their slots; only the contents move, and each mark stays
// with its record.
void swap_entries(file_entry* a, file_entry* b) {
    const uint8_t mark_a = a->mark;
    const uint8_t mark_b = b->mark;
    file_entry kept = *a;
    *a = *b;
    *b = kept;
    a->mark = mark_a;
    b->mark = mark_b;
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

void sort_range(file_entry** table, int16_t p, int16_t q) {
    for (int16_t k = static_cast<int16_t>(q - 1); k >= p; --k) {
        for (int16_t j = p; j <= k; ++j) {
            if (text_compare(table[j]->name, table[j + 1]->name) > 0) swap_entries(table[j], table[j + 1]);
        }
    }
}
