// Fixed-width texts of an entry's fields.
#pragma once
#include <stdint.h>

constexpr int ATTR_TEXT_CAPACITY = 5;
constexpr int DATE_TEXT_CAPACITY = 16;
constexpr int TIME_TEXT_CAPACITY = 9;
constexpr int SIZE_TEXT_CAPACITY = 9;

extern const int16_t days_before_month[12];

void attr_letters(uint8_t file_attr, char* out);
void format_date(uint16_t date_word, char* out);
void format_time(uint16_t time_word, char* out);
// Right-aligned in eight columns; a figure too wide is scaled by 1024 with
// a unit letter behind it.
void format_size(int64_t value, char* out);
const char* weekday_tag(int16_t year, int16_t month, int16_t day);
