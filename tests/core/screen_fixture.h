// What the screen tests share: a fresh scripted machine, a table of entries
// like the program's own, and the bytes written since the last look.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "listing/entry.h"
#include "scripted/scripted_dos.h"

namespace screen_test {

inline const std::string ESC = "\x1b";

class screen_fixture : public ::testing::Test {
protected:
    file_entry records[TABLE_SLOTS]{};
    file_entry* table[TABLE_SLOTS];

    void SetUp() override {
        scripted::reset();
        for (int i = 0; i < TABLE_SLOTS; ++i) table[i] = &records[i];
    }

    // name12 must be the 12-character display form.
    file_entry& put_entry(int index, const char* name12, uint8_t attr, uint16_t date = 0x21, uint16_t time = 0,
                          uint64_t size = 0, uint8_t mark = 0) {
        file_entry& e = records[index];
        EXPECT_EQ(std::strlen(name12), static_cast<size_t>(NAME_WIDTH)) << name12;
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name12, NAME_WIDTH);
        e.attr = attr;
        e.date = date;
        e.time = time;
        e.size = size;
        e.mark = mark;
        return e;
    }

    // The bytes written since the previous call.
    std::string take_output() {
        std::string out = scripted::state().output;
        scripted::state().output.clear();
        return out;
    }
};

}  // namespace screen_test

// Compares byte streams and shows both readably when they differ.
#define EXPECT_BYTES(expected, actual)                    \
    EXPECT_EQ(std::string(expected), std::string(actual)) \
        << "expected: " << scripted::visible(expected) << "\n  actual: " << scripted::visible(actual)
