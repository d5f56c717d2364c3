// Shared pieces of the command-batch tests: the colour sequences the batch
// writes, the fixed texts of its dialogue, and a small listing whose
// records can be handed to run_on_selection.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "listing/entry.h"
#include "scripted/scripted_dos.h"

namespace commands_test {

inline const std::string WHITE = "\x1b[0;37m";
inline const std::string CYAN = "\x1b[0;36m";
inline const std::string RED = "\x1b[0;31m";
inline const std::string CYAN_REVERSE = "\x1b[7;36m";
inline const std::string WHITE_REVERSE = "\x1b[7;37m";
inline const std::string GREEN_REVERSE = "\x1b[7;32m";
inline const std::string RED_REVERSE = "\x1b[7;31m";
inline const std::string END = "\r\n";
inline const std::string OPEN_STATUS_LINE = "\x1b[H\x1b[22B\x1b[0m\x1b[K";

inline const std::string COMMAND_PROMPT = "DOS Command (add'.' to DOS only)==>";
inline const std::string QUESTION = "Execute Above Command. ok?(ESC to quit , 'g' to no_confirm)";
inline const std::string FAILED = "command incomplete......";
inline const std::string NO_INTERPRETER = "Can't find COMMAND.COM";

// The head of every batch: the selected names, then the command prompt.
inline std::string selected_line(const std::vector<std::string>& names) {
    std::string text = CYAN + "Selected file=  " + WHITE;
    for (const auto& name : names) text += name + "|   ";
    return text + END + CYAN + COMMAND_PROMPT;
}

// A fixed command word echoed after the prompt.
inline std::string echoed_word(const std::string& word) { return WHITE + word + END; }

// One composed line as shown, then the question and the echoed answer.
inline std::string shown_and_asked(const std::string& line, char answer) {
    return WHITE + line + END + CYAN + END + QUESTION + std::string(1, answer) + END + END;
}

// One composed line shown without the question (no_confirm).
inline std::string shown_only(const std::string& line) { return WHITE + line + END + CYAN; }

inline std::string closing() {
    return CYAN_REVERSE + END + "End above command......Enter Return,please" + CYAN + END + END;
}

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
