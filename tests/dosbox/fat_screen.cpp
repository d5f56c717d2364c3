#include "fat_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos_vocabulary/dos_types.h"

namespace fat_screen {

namespace {

const std::string ESC = "\x1b";
constexpr uint8_t LISTED_BITS = ATTR_DIRECTORY | ATTR_SYSTEM | ATTR_HIDDEN | ATTR_READ_ONLY;
constexpr size_t SCAN_LIMIT = 99;
constexpr size_t COLUMNS = 5;
const std::string COMMAND_BAR = "Atrb Copy Del Go Prof Type Update Wild .=DOS 0=DRV 2468=move RET=sel     Quit";

std::string two_digits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

std::string display_form(const dir_entry& e) {
    const std::string name = e.name;
    if ((e.attr & LISTED_BITS) == ATTR_DIRECTORY) return (name + std::string(12, ' ')).substr(0, 12);
    // DOSBox 0.74 gives a file without an extension as "NAME.".
    const size_t dot = name.find('.') == std::string::npos ? name.size() : name.find('.');
    const std::string base = name.substr(0, dot);
    const bool bare_file = dot == name.size() && !(e.attr & ATTR_DIRECTORY);
    const std::string ext = bare_file ? "." : name.substr(dot);
    return (base + std::string(8 - base.size(), ' ') + ext + std::string(12, ' ')).substr(0, 12);
}

std::vector<dir_entry> listing_order(const std::vector<dir_entry>& entries) {
    std::vector<dir_entry> taken;
    for (const dir_entry& e : entries) {
        if (e.attr & ATTR_VOLUME) continue;
        if (taken.size() == SCAN_LIMIT) break;
        taken.push_back(e);
    }
    std::stable_sort(taken.begin(), taken.end(), [](const dir_entry& a, const dir_entry& b) {
        const bool a_dir = (a.attr & ATTR_DIRECTORY) != 0;
        const bool b_dir = (b.attr & ATTR_DIRECTORY) != 0;
        if (a_dir != b_dir) return a_dir;
        const std::string x = display_form(a);
        const std::string y = display_form(b);
        return std::memcmp(x.data(), y.data(), 12) < 0;
    });
    return taken;
}

std::string cell_colour(const dir_entry& e, bool cursor) {
    const uint8_t a = e.attr & LISTED_BITS;
    char colour = '7';
    if (a == 0) {
        colour = '2';
    } else if (a & ATTR_DIRECTORY) {
        colour = '3';
    } else if (a & ATTR_SYSTEM) {
        colour = '1';
    } else if (a & ATTR_HIDDEN) {
        colour = '6';
    } else if (a & ATTR_READ_ONLY) {
        colour = '5';
    }
    return ESC + "[" + (cursor ? "7" : "0") + ";3" + colour + "m";
}

std::string attr_letters(uint8_t attr) {
    std::string letters;
    letters += attr & ATTR_DIRECTORY ? 'd' : '_';
    letters += attr & ATTR_SYSTEM ? 's' : '_';
    letters += attr & ATTR_HIDDEN ? 'h' : '_';
    letters += attr & ATTR_READ_ONLY ? 'o' : 'w';
    return letters;
}

std::string date_text(uint16_t date) {
    const int year = 1980 + (date >> 9);
    const unsigned month = (date >> 5) & 15;
    const unsigned day = date & 31;
    static const char* const TAGS[] = {"(SUN)", "(MON)", "(TUE)", "(WED)", "(THU)", "(FRI)", "(SAT)"};
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    const std::chrono::weekday weekday{std::chrono::sys_days{ymd}};
    return std::to_string(year) + "-" + two_digits(static_cast<int>(month)) + "-" + two_digits(static_cast<int>(day)) +
           TAGS[weekday.c_encoding()];
}

std::string time_text(uint16_t time) {
    return two_digits(time >> 11) + ":" + two_digits((time >> 5) & 63) + ":" + two_digits((time & 31) * 2);
}

std::string size_text(uint64_t size) {
    const std::string digits = std::to_string(size);
    return digits.size() >= 8 ? digits.substr(digits.size() - 8) : std::string(8 - digits.size(), ' ') + digits;
}

std::string grid(const std::vector<dir_entry>& listed) {
    std::string text = ESC + "[m" + ESC + "[2J" + ESC + "[1B";
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i > 0 && i % COLUMNS == 0) text += "\r\n";
        text += cell_colour(listed[i], false) + display_form(listed[i]) + "   ";
    }
    return text;
}

std::string cursor_cell(const dir_entry& e) {
    return ESC + "[s" + ESC + "[0;37m" + ESC + "[H" + ESC + "[75C" + attr_letters(e.attr & LISTED_BITS) + ESC + "[H" +
           ESC + "[42C" + date_text(e.date) + ESC + "[H" + ESC + "[57C" + time_text(e.time) + ESC + "[H" + ESC +
           "[66C" + size_text(e.size) + ESC + "[u" + ESC + "[s" + cell_colour(e, true) + display_form(e) + ESC + "[u";
}

std::string title(char drive, const std::string& dir, const std::string& pattern) {
    return ESC + "[H" + ESC + "[7;32mTOVA @0.5" + ESC + "[4;37m" + drive + ":\\" + dir + ">" + pattern + ESC +
           "[0;37m" + FREE_MARK + "fre\r\n";
}

std::string mask_free(const std::string& output, std::vector<long long>* figures) {
    std::string text = output;
    const std::string end = "fre\r\n";
    for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, at + 1)) {
        if (at < 8) continue;
        if (figures != nullptr) figures->push_back(std::atoll(text.substr(at - 8, 8).c_str()));
        text.replace(at - 8, 8, FREE_MARK);
        at = at - 8 + std::strlen(FREE_MARK);
    }
    return text;
}

std::string listing_screen(const std::vector<dir_entry>& listed, char drive, const std::string& dir,
                           const std::string& pattern, size_t matched) {
    // No volume line: DOSBox 0.74 gives no label from find first on image
    // drives.
    const std::string status = ESC + "[H" + ESC + "[22B";
    std::string text = grid(listed) + status + ESC + "[0m" + ESC + "[K" + ESC + "[1A" + ESC + "[7;36m" + COMMAND_BAR;
    if (matched > 99) {
        const std::string count = "99 of " + std::to_string(matched);  // below 1,000 here
        text += status + ESC + "[0m" + ESC + "[K" + status + ESC + "[" + std::to_string(79 - count.size()) + "C" + ESC +
                "[0;37m" + count;
    }
    text += title(drive, dir, pattern);
    if (!listed.empty()) text += cursor_cell(listed[0]);
    return text;
}

}  // namespace fat_screen
