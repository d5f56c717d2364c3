#include "screen/format.h"

#include "base/text.h"
#include "dos_vocabulary/dos_types.h"

const int16_t days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

static const char* const WEEKDAY_TAGS[7] = {"(SUN)", "(MON)", "(TUE)", "(WED)", "(THU)", "(FRI)", "(SAT)"};

void attr_letters(uint8_t file_attr, char* out) {
    out[0] = (file_attr & ATTR_DIRECTORY) ? 'd' : '_';
    out[1] = (file_attr & ATTR_SYSTEM) ? 's' : '_';
    out[2] = (file_attr & ATTR_HIDDEN) ? 'h' : '_';
    out[3] = (file_attr & ATTR_READ_ONLY) ? 'o' : 'w';
    out[4] = 0;
}

static void put_two_digits(char* at, unsigned value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

void format_date(uint16_t date_word, char* out) {
    const unsigned year = dos_date_year(date_word);
    const unsigned month = dos_date_month(date_word);
    const unsigned day = dos_date_day(date_word);
    put_two_digits(out, year / 100);
    put_two_digits(out + 2, year % 100);
    out[4] = '-';
    put_two_digits(out + 5, month);
    out[7] = '-';
    put_two_digits(out + 8, day);
    out[10] = 0;
    text_append(out, weekday_tag(static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day)),
                DATE_TEXT_CAPACITY);
}

void format_time(uint16_t time_word, char* out) {
    put_two_digits(out, dos_time_hour(time_word));
    out[2] = ':';
    put_two_digits(out + 3, dos_time_minute(time_word));
    out[5] = ':';
    put_two_digits(out + 6, dos_time_second(time_word));
    out[8] = 0;
}

// Decimal text of a magnitude with an optional sign and unit letter; the
// number of characters written.
static int decimal_text(uint64_t magnitude, bool negative, char unit, char* out) {
    char digits[21];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (negative) out[length++] = '-';
    while (n > 0) out[length++] = digits[--n];
    if (unit != 0) out[length++] = unit;
    out[length] = 0;
    return length;
}

void format_size(int64_t value, char* out) {
    // Every figure from zero up fits by T; P and E serve only negative
    // figures near the 64-bit limit, so the text never passes eight columns.
    static const char UNITS[] = "KMGTPE";
    const bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char text[24];
    int length = decimal_text(magnitude, negative, 0, text);
    for (int unit = 0; length > 8 && UNITS[unit] != 0; ++unit) {
        magnitude /= 1024;
        length = decimal_text(magnitude, negative, UNITS[unit], text);
    }
    int pad = 8 - length;
    for (int i = 0; i < pad; ++i) out[i] = ' ';
    text_copy(out + pad, text, SIZE_TEXT_CAPACITY - pad);
}

const char* weekday_tag(int16_t year, int16_t month, int16_t day) {
    // A month field of 0 or 13 to 15 counts from the year's start.
    const int32_t before = (month >= 1 && month <= 12) ? days_before_month[month - 1] : 0;
    const int32_t y = year;
    int32_t n = 365 * y + before + day - 1;
    n += (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (month >= 3 && leap) n += 1;
    return WEEKDAY_TAGS[((n % 7) + 7) % 7];
}
