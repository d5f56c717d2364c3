#include "screen/listed_count.h"

#include "base/text.h"
#include "listing/entry.h"
#include "screen/color.h"
#include "screen/sequences.h"

namespace {

// "99 of " and a 32-bit count with its thousands separators.
constexpr size_t COUNT_TEXT_CAPACITY = 24;
constexpr int LAST_COLUMN = 79;
static_assert(MAX_ENTRIES == 99, "the count names the entries listed");

// The text, or false when the listing is whole.
bool count_text(char* text) {
    if (matched_count <= static_cast<uint32_t>(MAX_ENTRIES)) return false;
    char digits[16];
    int n = 0;
    for (uint32_t rest = matched_count; rest != 0; rest /= 10) {
        if (n % 4 == 3) digits[n++] = ',';
        digits[n++] = static_cast<char>('0' + rest % 10);
    }
    text_copy(text, "99 of ", COUNT_TEXT_CAPACITY);
    size_t at = text_length(text);
    while (n > 0) text[at++] = digits[--n];
    text[at] = 0;
    return true;
}

}  // namespace

int listed_count_columns() {
    char text[COUNT_TEXT_CAPACITY];
    return count_text(text) ? static_cast<int>(text_length(text)) + 1 : 0;
}

void draw_listed_count() {
    char text[COUNT_TEXT_CAPACITY];
    if (!count_text(text)) return;
    // Columns to move right from column 1: the count's last character lands
    // in the last column that never wraps.
    const int skip = LAST_COLUMN - static_cast<int>(text_length(text));
    char move[8] = "\x1b[";
    size_t at = 2;
    if (skip >= 10) move[at++] = static_cast<char>('0' + skip / 10);
    move[at++] = static_cast<char>('0' + skip % 10);
    move[at++] = 'C';
    move[at] = 0;
    put_raw(SEQ_STATUS_LINE);
    put_raw(move);
    set_color(7, 0);
    put_raw(text);
}
