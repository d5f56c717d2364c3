// Shared pieces of the command-batch tests: the dialogue's texts, and a
// small listing whose records can be handed to run_on_selection.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "listing/entry.h"
#include "scripted/scripted_dos.h"
#include "support/dialogue_texts.h"

namespace commands_test {

using namespace support::dialogue;

inline const std::string OPEN_STATUS_LINE = "\x1b[H\x1b[22B\x1b[0m\x1b[K";

// A listing of records for run_on_selection; the files also stand in the
// scripted machine's current directory so that the commands find them.
struct listing {
    std::deque<file_entry> records;
    std::vector<file_entry*> table;

    // display: the 12-character display form; on_disk: the name as Find
    // First gives it, or empty for an entry that is gone from the disk.
    file_entry& add(const std::string& display, bool selected, uint8_t attr = 0x00, const std::string& on_disk = "",
                    uint16_t date = 0x126F, uint16_t time = 0x70B0) {
        file_entry record{};
        std::memcpy(record.name, display.c_str(), NAME_WIDTH);
        record.name[NAME_WIDTH] = 0;
        record.attr = attr;
        record.date = date;
        record.time = time;
        record.mark = selected ? MARK_SELECTED : 0;
        records.push_back(record);
        table.push_back(&records.back());
        if (!on_disk.empty()) {
            scripted::file f;
            f.name = on_disk;
            f.attr = static_cast<uint8_t>(attr | ATTR_ARCHIVE);
            f.date = date;
            f.time = time;
            scripted::current_directory().push_back(f);
        }
        return records.back();
    }
    int16_t last_index() const { return static_cast<int16_t>(table.size()) - 1; }
    file_entry** data() { return table.data(); }
};

inline scripted::machine& machine() { return scripted::state(); }

// Expects the whole output, shown readably when it differs.
#define EXPECT_OUTPUT(expected) \
    EXPECT_EQ(scripted::visible(commands_test::machine().output), scripted::visible(expected))

}  // namespace commands_test
