// The fixed-width field texts and the weekday, the latter against the
// standard library's calendar.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "screen/format.h"
#include "screen_fixture.h"

namespace {

const char* const TAGS[7] = {"(SUN)", "(MON)", "(TUE)", "(WED)", "(THU)", "(FRI)", "(SAT)"};

uint16_t date_word(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t time_word(int hours, int minutes, int two_seconds) {
    return static_cast<uint16_t>((hours << 11) | (minutes << 5) | two_seconds);
}

// The weekday the standard calendar gives, counted on from the first of the
// month as the formatter counts a day 0 or a day past the month's end.
std::string calendar_tag(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days first{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / 1};
    const weekday wd{first + days{day - 1}};
    return TAGS[wd.c_encoding()];
}

// Runs a formatter into a buffer filled with a guard byte, so that a write
// past the stated room shows.
template <typename F>
std::string formatted(F format, size_t room) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    format(buffer);
    EXPECT_EQ(buffer[room - 1], 0) << "no zero at the end of the room";
    for (size_t i = room; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "written past the room at " << i;
    return std::string(buffer);
}

std::string date_text(uint16_t word) {
    return formatted([&](char* out) { format_date(word, out); }, DATE_TEXT_CAPACITY);
}
std::string time_text(uint16_t word) {
    return formatted([&](char* out) { format_time(word, out); }, TIME_TEXT_CAPACITY);
}
std::string size_text(int64_t value) {
    return formatted([&](char* out) { format_size(value, out); }, SIZE_TEXT_CAPACITY);
}

TEST(screen_formats, attribute_letters) {
    const std::vector<std::pair<uint8_t, std::string>> cases = {
        {0x00, "___w"}, {0x01, "___o"}, {0x10, "d__w"}, {0x07, "_sho"}, {0x16, "dshw"},
        {0x17, "dsho"}, {0x02, "__hw"}, {0x04, "_s_w"}, {0x20, "___w"}, {0xFF, "dsho"},
    };
    for (const auto& [attr, letters] : cases) {
        EXPECT_EQ(formatted([&](char* out) { attr_letters(attr, out); }, ATTR_TEXT_CAPACITY), letters)
            << "attr 0x" << std::hex << int(attr);
    }
}

TEST(screen_formats, date_texts) {
    EXPECT_EQ(date_text(0x126F), "1989-03-15(WED)");
    EXPECT_EQ(date_text(0x0021), "1980-01-01(TUE)");
    EXPECT_EQ(date_text(0xFF9F), "2107-12-31(SAT)");
    EXPECT_EQ(date_text(date_word(1999, 10, 10)), "1999-10-10(SUN)");
    EXPECT_EQ(date_text(date_word(2024, 12, 31)), "2024-12-31(TUE)");
    EXPECT_EQ(date_text(date_word(2000, 2, 29)), "2000-02-29(TUE)");
    EXPECT_EQ(date_text(date_word(2100, 3, 1)), "2100-03-01(MON)");
}

TEST(screen_formats, time_texts) {
    EXPECT_EQ(time_text(0x70B0), "14:05:32");
    EXPECT_EQ(time_text(0), "00:00:00");
    EXPECT_EQ(time_text(time_word(0, 0, 29)), "00:00:58");
    EXPECT_EQ(time_text(time_word(0, 0, 31)), "00:00:62");
    EXPECT_EQ(time_text(time_word(23, 59, 29)), "23:59:58");
    EXPECT_EQ(time_text(time_word(9, 9, 4)), "09:09:08");
    EXPECT_EQ(time_text(0xFFFF), "31:63:62");
}

// A time text sorts like the time it stands for.
TEST(screen_formats, time_texts_sort_in_time_order) {
    std::string previous;
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        const std::string text = time_text(static_cast<uint16_t>(word));
        ASSERT_EQ(text.size(), 8u);
        if (word > 0) {
            ASSERT_LT(previous, text) << "word " << word;
        }
        previous = text;
    }
}

TEST(screen_formats, sizes_that_fit_keep_their_exact_form) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "       0"},        {1234, "    1234"},     {12345678, "12345678"}, {-5, "      -5"},
        {99999999, "99999999"}, {-1234567, "-1234567"}, {1, "       1"},        {-1, "      -1"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(size_text(value), text) << value;
}

TEST(screen_formats, sizes_too_wide_are_scaled_by_1024) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {123456789, " 120563K"},          {100000000, "  97656K"},
        {-12345678, " -12056K"},          {1234567890, "1205632K"},
        {2147483648LL, "2097152K"},       {4294967296LL, "4194304K"},
        {99999999999LL, "  95367M"},      {12345678901LL, "  11773M"},
        {1099511627776LL, "1048576M"},    {274869518400LL, " 262136M"},
        {1125899906842624LL, "1048576G"}, {std::numeric_limits<int64_t>::max(), "8388607T"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(size_text(value), text) << value;
}

// Whatever the value: eight columns, right-aligned, and either the exact
// figure or the truncated quotient by the fewest powers of 1024 that fit.
TEST(screen_formats, every_size_is_eight_columns) {
    std::vector<int64_t> values;
    for (int64_t p = 1; p <= std::numeric_limits<int64_t>::max() / 10; p *= 10) {
        for (int64_t v : {p - 1, p, p + 1, 5 * p, 9 * p + (p - 1)}) values.insert(values.end(), {v, -v});
    }
    for (int bit = 0; bit < 63; ++bit) {
        const int64_t p = int64_t{1} << bit;
        for (int64_t v : {p - 1, p, p + 1}) values.insert(values.end(), {v, -v});
    }
    // Past T only negative figures near the 64-bit limit, which no caller
    // hands in; they still must keep to eight columns.
    const std::string units = "KMGTPE";
    for (int64_t value : values) {
        const std::string text = size_text(value);
        ASSERT_EQ(text.size(), 8u) << value;
        const size_t first = text.find_first_not_of(' ');
        ASSERT_NE(first, std::string::npos) << value;
        std::string figure = text.substr(first);
        ASSERT_EQ(figure.find(' '), std::string::npos) << value << " '" << text << "'";
        const std::string exact = std::to_string(value);
        if (exact.size() <= 8) {
            EXPECT_EQ(figure, exact) << value;
            continue;
        }
        ASSERT_FALSE(figure.empty());
        const size_t unit = units.find(figure.back());
        ASSERT_NE(unit, std::string::npos) << value << " '" << text << "'";
        if (value >= 0) {
            EXPECT_LT(unit, 4u) << value << " '" << text << "'";
        }
        figure.pop_back();
        auto divided = [&](size_t times) {
            int64_t v = value;
            for (size_t k = 0; k < times; ++k) v /= 1024;
            return v;
        };
        EXPECT_EQ(figure, std::to_string(divided(unit + 1))) << value;
        // One division fewer would not have fitted.
        const std::string one_less = unit == 0 ? exact : std::to_string(divided(unit)) + units[unit - 1];
        EXPECT_GT(one_less.size(), 8u) << value;
    }
    EXPECT_EQ(size_text(std::numeric_limits<int64_t>::min()).size(), 8u);
}

class screen_weekday : public ::testing::Test {};

TEST_F(screen_weekday, worked_examples) {
    EXPECT_STREQ(weekday_tag(1980, 1, 1), "(TUE)");
    EXPECT_STREQ(weekday_tag(1989, 3, 15), "(WED)");
    EXPECT_STREQ(weekday_tag(2000, 2, 29), "(TUE)");
    EXPECT_STREQ(weekday_tag(2000, 3, 1), "(WED)");
    EXPECT_STREQ(weekday_tag(2100, 2, 28), "(SUN)");
    EXPECT_STREQ(weekday_tag(2100, 3, 1), "(MON)");
    EXPECT_STREQ(weekday_tag(2107, 12, 31), "(SAT)");
    // Days past the month's end count on: 30 February 1989 is 2 March.
    EXPECT_STREQ(weekday_tag(1989, 2, 30), "(THU)");
    EXPECT_STREQ(weekday_tag(1989, 3, 2), "(THU)");
}

// Every valid date of the DOS range, through the date word: the text, the
// tag of the standard calendar, and the order of the texts.
TEST_F(screen_weekday, every_day_from_1980_to_2107) {
    using namespace std::chrono;
    const sys_days last{std::chrono::year{2107} / December / 31};
    std::string previous;
    int count = 0;
    for (sys_days day{std::chrono::year{1980} / January / 1}; day <= last; day += days{1}) {
        const year_month_day ymd{day};
        const int y = int(ymd.year());
        const int m = int(unsigned(ymd.month()));
        const int d = int(unsigned(ymd.day()));
        char expected[32];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d%s", y, m, d, TAGS[weekday{day}.c_encoding()]);
        const std::string text = date_text(date_word(y, m, d));
        ASSERT_EQ(text, expected);
        ASSERT_STREQ(weekday_tag(int16_t(y), int16_t(m), int16_t(d)), TAGS[weekday{day}.c_encoding()]) << expected;
        if (count > 0) {
            ASSERT_LT(previous, text);
        }
        previous = text;
        ++count;
    }
    EXPECT_EQ(count, 46751);  // 128 years, 31 of them leap years (2100 is not)
}

// A day 0 or a day past the end of the month is counted on from the first.
TEST_F(screen_weekday, days_outside_the_month_count_on_linearly) {
    for (int y = 1980; y <= 2107; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 0; d <= 31; ++d) {
                ASSERT_EQ(weekday_tag(int16_t(y), int16_t(m), int16_t(d)), calendar_tag(y, m, d))
                    << y << "-" << m << "-" << d;
            }
        }
    }
}

// Month fields 0 and 13 to 15 have no table entry: the text keeps its form
// and its width and gets one of the seven tags.
TEST_F(screen_weekday, month_fields_outside_the_table_keep_fifteen_characters) {
    EXPECT_EQ(date_text(0).substr(0, 10), "1980-00-00");
    const std::set<std::string> tags(std::begin(TAGS), std::end(TAGS));
    for (int y = 1980; y <= 2107; ++y) {
        for (int m : {0, 13, 14, 15}) {
            for (int d = 0; d <= 31; ++d) {
                const std::string text = date_text(date_word(y, m, d));
                char head[16];
                std::snprintf(head, sizeof head, "%04d-%02d-%02d", y, m, d);
                ASSERT_EQ(text.size(), 15u) << head;
                ASSERT_EQ(text.substr(0, 10), head);
                ASSERT_EQ(tags.count(text.substr(10)), 1u) << text;
            }
        }
    }
}

}  // namespace
