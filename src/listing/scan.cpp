#include "base/text.h"
#include "dos_vocabulary/dos_errors.h"
#include "listing/entry.h"

char volume_label[VOLUME_LABEL_CAPACITY];
int listing_failure;
uint32_t matched_count;
dos_find_buffer find_buffer;

// What the last find first reported, 0 when it found an entry.
static int find_result;

void set_find_buffer() { dos_set_dta(&find_buffer); }

int find_first(const char* pattern) {
    set_find_buffer();
    find_result = dos_find_first(pattern, SEARCH_ATTR_MASK);
    return find_result;
}

// Whether a failed first search only means that nothing is there to list.
static bool nothing_listed(int error) {
    return error == DOS_FILE_NOT_FOUND || error == DOS_PATH_NOT_FOUND || error == DOS_NO_MORE_FILES;
}

void display_name(const char* found, uint8_t masked_attr, char* name) {
    const bool dir_form = masked_attr == ATTR_DIRECTORY;
    const char* next = found;
    for (int position = 1; position <= NAME_WIDTH; ++position) {
        if (*next == '.' && !dir_form && position <= 8) {
            name[position - 1] = ' ';
        } else if (*next == 0) {
            name[position - 1] = ' ';
        } else {
            name[position - 1] = *next++;
        }
    }
}

// Labels come as file names with a dot behind the eighth character.
static void take_volume_label(const char* found) {
    int n = 0;
    for (const char* p = found; *p != 0 && n < VOLUME_LABEL_CAPACITY - 1; ++p) {
        if (*p != '.') volume_label[n++] = *p;
    }
    volume_label[n] = 0;
}

// Takes the entry in find_buffer: the volume label, or the next record.
// True when a record was filled.
static bool take_found_entry(file_entry* record, const dos_find_buffer* found) {
    // The buffer's name field is 13 bytes; never read past it.
    char name[sizeof found->name + 1];
    text_copy(name, found->name, sizeof name);
    if (found->attr & ATTR_VOLUME) {
        take_volume_label(name);
        return false;
    }
    record->attr = found->attr & LISTED_ATTR_MASK;
    record->time = found->time;
    record->date = found->date;
    record->size = (static_cast<uint64_t>(found->size_high) << 32) | found->size;
    record->mark = 0;
    display_name(name, record->attr, record->name);
    return true;
}

int16_t read_directory(file_entry** table, const char* pattern) {
    volume_label[0] = 0;
    listing_failure = 0;
    matched_count = 0;
    if (find_first(pattern) != 0) {
        // A folder that could not be read is no empty folder: that is said.
        if (!nothing_listed(find_result)) listing_failure = find_result;
        return -1;
    }
    int16_t filled = 0;
    for (;;) {
        if (take_found_entry(table[filled], &find_buffer)) {
            ++filled;
            // The rest is only counted, so that the screen can say the
            // listing is cut.
            if (filled == MAX_ENTRIES) {
                matched_count = dos_find_count_rest();
                break;
            }
        }
        if (dos_find_next() != 0) break;
    }
    matched_count += static_cast<uint32_t>(filled);
    return static_cast<int16_t>(filled - 1);
}
