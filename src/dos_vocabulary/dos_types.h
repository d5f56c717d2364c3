// The DOS vocabulary: attribute bits, the find record and the packed date
// and time words, as DOS lays them out. Everything that speaks DOS shares
// it: the core, both machines behind dos.h, and tovacmd, which needs the
// words but none of the machine's services. Plain constants only, so that
// it builds freestanding.
#pragma once
#include <stdint.h>

// Attribute bits as DOS encodes them.
enum : uint8_t {
    ATTR_READ_ONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
    ATTR_DEVICE = 0x40,  // only in what find first gives for a device name
};


// The find buffer in the layout Find First File publishes (43 bytes), then
// the high half of the size, which DOS never fills and a host does.
struct __attribute__((packed)) dos_find_buffer {
    uint8_t state[21];
    uint8_t attr;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
    uint32_t size_high;
};

// The date word: years since 1980 in bits 15-9, the month in 8-5, the day
// in 4-0. The time word: hours in 15-11, minutes in 10-5, seconds halved
// in 4-0. Values are taken as given; callers keep them in range.
constexpr unsigned DOS_FIRST_YEAR = 1980;
constexpr unsigned DOS_LAST_YEAR = DOS_FIRST_YEAR + 127;

constexpr uint16_t dos_date_word(unsigned year, unsigned month, unsigned day) {
    return static_cast<uint16_t>(((year - DOS_FIRST_YEAR) << 9) | (month << 5) | day);
}
constexpr unsigned dos_date_year(uint16_t date) { return DOS_FIRST_YEAR + (date >> 9); }
constexpr unsigned dos_date_month(uint16_t date) { return (date >> 5) & 0x0F; }
constexpr unsigned dos_date_day(uint16_t date) { return date & 0x1F; }

constexpr uint16_t dos_time_word(unsigned hour, unsigned minute, unsigned second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
constexpr unsigned dos_time_hour(uint16_t time) { return time >> 11; }
constexpr unsigned dos_time_minute(uint16_t time) { return (time >> 5) & 0x3F; }
constexpr unsigned dos_time_second(uint16_t time) { return (time & 0x1F) * 2; }
