// What the browser tests share: a table of entries handed to browse, the
// keys it reads, and the bytes it is expected to write, composed from the
// screen's own vocabulary.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "browser/browse.h"
#include "browser/browser_commands.h"
#include "dos_vocabulary/dos_types.h"
#include "listing/entry.h"
#include "screen/cell.h"
#include "screen/settings.h"
#include "scripted/scripted_dos.h"

namespace browser_test {

inline const std::string ESC = "\x1b";
inline const std::string SAVE = ESC + "[s";
inline const std::string RESTORE = ESC + "[u";
inline const std::string UP = ESC + "[1A";
inline const std::string DOWN = ESC + "[1B";
inline const std::string RIGHT = ESC + "[15C";
inline const std::string LEFT = ESC + "[15D";
inline const std::string STATUS_LINE = ESC + "[H" + ESC + "[22B" + ESC + "[0m" + ESC + "[K";
inline const std::string INFO_AREA = ESC + "[H" + ESC + "[42C";
inline const std::string CLEAR = ESC + "[m" + ESC + "[2J";
inline const std::string BELL = "\a";
// The end of the title line: the free space of the machine's default disk.
inline const std::string HEADER_END = " 2048000fre\r\n";

// Key codes as bytes, zero included.
inline std::string codes(std::initializer_list<int> list) {
    std::string s;
    for (int c : list) s += static_cast<char>(c);
    return s;
}

inline std::string times(const std::string& text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

// The attribute sequence for a colour digit and an attribute digit.
inline std::string sgr(int colour, int attribute) {
    const std::string a(1, static_cast<char>('0' + attribute));
    if (color_mode != 0) return ESC + "[" + a + ";3" + std::string(1, static_cast<char>('0' + colour)) + "m";
    return ESC + "[" + a + ";" + (colour == 3 ? std::string("4") : a) + "m";
}

inline int colour_of(uint8_t attr) {
    if (attr == 0) return 2;
    if (attr & ATTR_DIRECTORY) return 3;
    if (attr & ATTR_SYSTEM) return 1;
    if (attr & ATTR_HIDDEN) return 6;
    if (attr & ATTR_READ_ONLY) return 5;
    return 7;
}

inline std::string attr_letters_of(uint8_t attr) {
    std::string s;
    s += (attr & ATTR_DIRECTORY) ? 'd' : '_';
    s += (attr & ATTR_SYSTEM) ? 's' : '_';
    s += (attr & ATTR_HIDDEN) ? 'h' : '_';
    s += (attr & ATTR_READ_ONLY) ? 'o' : 'w';
    return s;
}

// Every entry here carries the stamps 1980-01-01 00:00:00 and size 0.
inline std::string info_line(uint8_t attr) {
    return sgr(7, 0) + ESC + "[H" + ESC + "[75C" + attr_letters_of(attr) + ESC + "[H" + ESC + "[42C" +
           "1980-01-01(TUE)" + ESC + "[H" + ESC + "[57C" + "00:00:00" + ESC + "[H" + ESC + "[66C" + "       0";
}

// One cell draw: the information line (when shown), then the cell itself
// unless a selected cell is drawn in another look.
inline std::string cell_bytes(const std::string& name, uint8_t attr, int16_t mode, bool marked, bool info) {
    std::string s = SAVE + (info ? info_line(attr) : "") + RESTORE;
    if (marked && mode != CELL_SELECTED) return s;
    s += SAVE;
    s += mode == CELL_SELECTED ? sgr(7, 7) : sgr(colour_of(attr), mode);
    return s + name + RESTORE;
}

inline std::string quit_bytes() { return sgr(7, 0) + init_seq + CLEAR; }

// What the information-line key writes before it redraws the cursor cell.
inline std::string info_switch_bytes() { return SAVE + INFO_AREA + sgr(7, 0) + ESC + "[0m" + ESC + "[K" + RESTORE; }

// Compares byte streams and shows both readably when they differ.
#define EXPECT_SAME_BYTES(expected, actual)               \
    EXPECT_EQ(std::string(expected), std::string(actual)) \
        << "expected: " << scripted::visible(expected) << "\n  actual: " << scripted::visible(actual)

class browser_fixture : public ::testing::Test {
public:
    file_entry records[TABLE_SLOTS]{};
    file_entry* table[TABLE_SLOTS];
    int16_t last_index = -1;
    char pattern_buf[PATTERN_CAPACITY] = "*.*";
    bool exited = false;
    int status = 0;

    void SetUp() override {
        scripted::reset();
        volume_label[0] = 0;
        last_index = -1;
        exited = false;
        status = 0;
        for (int i = 0; i < TABLE_SLOTS; ++i) table[i] = &records[i];
    }

    // name12 is the 12-character display form.
    void add(const char* name12, uint8_t attr) {
        ASSERT_EQ(std::strlen(name12), static_cast<size_t>(NAME_WIDTH)) << name12;
        file_entry& e = records[++last_index];
        std::memset(&e, 0, sizeof e);
        std::memcpy(e.name, name12, NAME_WIDTH);
        e.attr = attr;
        e.date = 0x21;
    }

    // n plain files "F0      .TXT", "F1      .TXT", ...
    void add_files(int n) {
        for (int i = 0; i < n; ++i) {
            std::string name = "F" + std::to_string(i);
            name.resize(8, ' ');
            add((name + ".TXT").c_str(), 0);
        }
    }

    // browse over the table with these keys; the bytes written after the
    // title line. Ends when browse returns or the program ends.
    std::string press(const std::string& keys) {
        scripted::machine& m = scripted::state();
        m.input = keys;
        m.input_pos = 0;
        m.output.clear();
        exited = false;
        try {
            browse(table, last_index, pattern_buf);
        } catch (const scripted::exit_called& e) {
            exited = true;
            status = e.status;
        }
        const size_t end = m.output.find(HEADER_END);
        EXPECT_NE(end, std::string::npos) << scripted::visible(m.output);
        return end == std::string::npos ? m.output : m.output.substr(end + HEADER_END.size());
    }

    // The expected draw of entry i, as it looks with the given mark and
    // information-line setting.
    std::string cell(int i, int16_t mode, bool marked = false, bool info = true) const {
        return cell_bytes(std::string(records[i].name, NAME_WIDTH), records[i].attr, mode, marked, info);
    }
    std::string cursor_on(int i, bool marked = false) const { return cell(i, CELL_CURSOR, marked); }
    std::string plain(int i, bool marked = false) const { return cell(i, CELL_PLAIN, marked); }
    std::string selected(int i) const { return cell(i, CELL_SELECTED, true); }
    // An accepted move between two unselected cells.
    std::string step(int from, int to, const std::string& sequence) const {
        return plain(from) + sequence + cursor_on(to);
    }
};

}  // namespace browser_test
