// A command batch started from the key loop of the running program: the
// status line opened first, the listing scanned anew afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/commands_fixture.h"

using namespace commands_test;

namespace {

// The three sequences set default colours twice and then erase the whole display. The tests expect
// them directly behind a batch, as the sign that the screen is being redrawn.
const std::string FULL_CLEAR = "\x1b[0m\x1b[m\x1b[2J";

class batch_flow : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        // READ.ME is stored ahead of GAME.EXE on purpose: finding GAME.EXE under the cursor then
        // depends on the program sorting what it scanned.
        for (const char* name : {"READ.ME", "GAME.EXE"}) {
            scripted::file f;
            f.name = name;
            scripted::current_directory().push_back(f);
        }
    }
    // Counts the searches made with the start pattern. Two of them mean one scan at start-up and
    // one after the batch.
    long scans() const {
        return std::count(machine().find_patterns.begin(), machine().find_patterns.end(), std::string("*.*"));
    }
};

TEST_F(batch_flow, selected_file_is_deleted_and_the_listing_rebuilt) {
    // The listing is in name order: GAME.EXE first, under the cursor.
    machine().on_command = [](const std::string& text) -> uint16_t {
        // The text must match to the blank: the word padded to five, two blanks, the name, two
        // blanks, then the empty parameter. Any other command returns 1, which counts as a
        // failure.
        if (text != "del    GAME.EXE  ") return 1;
        auto& dir = scripted::current_directory();
        // The file really leaves the scripted directory here, so the second scan can show whether
        // the listing was read again or merely redrawn.
        dir.erase(std::remove_if(dir.begin(), dir.end(), [](const scripted::file& f) { return f.name == "GAME.EXE"; }),
                  dir.end());
        return 0;
    };
    // Enter selects the file under the cursor, d opens the batch, Enter leaves the parameter
    // empty, y confirms, x answers the closing prompt and q quits.
    machine().input = "\rd\ryxq";
    EXPECT_EQ(scripted::run_program({"tova"}), 1);
    EXPECT_EQ(machine().commands, std::vector<std::string>{"del    GAME.EXE  "});
    // One unbroken string, so the search below also fails if something extra is written between
    // the steps.
    const std::string batch = OPEN_STATUS_LINE + selected_line({"GAME    .EXE"}) + echoed_word("del  ") +
                              PARAMETER_PROMPT + shown_and_asked("del    GAME.EXE  ", 'y') + closing() + FULL_CLEAR;
    const std::string& out = machine().output;
    const size_t at = out.find(batch);
    // This has to be an ASSERT: with npos the offset for substr would wrap round and the checks on
    // the rest would look at the wrong text.
    ASSERT_NE(at, std::string::npos) << scripted::visible(out);
    EXPECT_EQ(scans(), 2);
    // The next pass lists what is on the disk now.
    const std::string after = out.substr(at + batch.size());
    EXPECT_EQ(after.find("GAME    .EXE"), std::string::npos) << scripted::visible(after);
    EXPECT_NE(after.find("READ    .ME "), std::string::npos) << scripted::visible(after);
}

TEST_F(batch_flow, empty_dot_line_still_returns_to_the_refresh_cycle) {
    // The dot asks for a word and Enter gives none. The batch stops before any closing prompt, so
    // no x is needed ahead of q.
    machine().input = ".\rq";
    EXPECT_EQ(scripted::run_program({"tova"}), 1);
    const std::string batch = OPEN_STATUS_LINE + selected_line({}) + FULL_CLEAR;
    EXPECT_NE(machine().output.find(batch), std::string::npos) << scripted::visible(machine().output);
    EXPECT_TRUE(machine().commands.empty());
    EXPECT_EQ(scans(), 2);
}

struct key_case {
    char key;
    const char* word;
    const char* answers;
};

class batch_flow_keys : public batch_flow, public ::testing::WithParamInterface<key_case> {};

TEST_P(batch_flow_keys, command_key_opens_the_status_line_and_starts_its_batch) {
    const key_case& c = GetParam();
    // No file is selected, hence no y among the keys: the answers lead straight to the closing
    // prompt. For 'a' the whole input is "a00xq".
    machine().input = std::string(1, c.key) + c.answers + "xq";
    EXPECT_EQ(scripted::run_program({"tova"}), 1);
    const std::string batch = OPEN_STATUS_LINE + selected_line({}) + echoed_word(c.word);
    EXPECT_NE(machine().output.find(batch), std::string::npos) << scripted::visible(machine().output);
    EXPECT_NE(machine().output.find(closing() + FULL_CLEAR), std::string::npos);
    EXPECT_EQ(scans(), 2);
    // Each scripted key must have been read. A prompt that was dropped would leave some over.
    EXPECT_EQ(machine().input_pos, machine().input.size());
}

INSTANTIATE_TEST_SUITE_P(keys, batch_flow_keys,
                         ::testing::Values(key_case{'a', "atrb ", "00"}, key_case{'A', "atrb ", "11"},
                                           key_case{'c', "copy ", "\r"}, key_case{'C', "copy ", "\r"},
                                           key_case{'d', "del  ", "\r"}, key_case{'g', " ", "\r"},
                                           key_case{'t', "type ", "\r"}, key_case{'T', "type ", "\r"},
                                           key_case{'u', "update", "\r"}, key_case{'U', "update", "\r"}),
                         [](const auto& info) {
                             // In ASCII the capitals lie below 'a', so 'A' gives "A_upper" and 'a'
                             // gives "a_lower".
                             return std::string(1, info.param.key) + (info.param.key < 'a' ? "_upper" : "_lower");
                         });

}  // namespace
