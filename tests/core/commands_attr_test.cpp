// The attribute change: the two one-key prompts and the word written back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/attrib.h"
#include "commands/batch.h"
#include "core/commands_fixture.h"

using namespace commands_test;

namespace {

// Each test starts on a reset machine with an empty listing. add_file sets up the record and the
// disk file, run types the keys and starts the batch, and disk_attr reads back the result.
class attr_change : public ::testing::Test {
protected:
    void SetUp() override { scripted::reset(); }
    // A file on disk with the given attribute byte, listed and selected.
    void add_file(const std::string& display, const std::string& on_disk, uint8_t disk_attr, bool selected = true) {
        // The listing gets the masked byte while the disk file gets the whole one, so a change
        // built from the listed byte could lose bits. No disk name is passed, because listing::add
        // would then create the file itself with ATTR_ARCHIVE forced on.
        files.add(display, selected, static_cast<uint8_t>(disk_attr & LISTED_ATTR_MASK));
        scripted::file f;
        f.name = on_disk;
        f.attr = disk_attr;
        scripted::current_directory().push_back(f);
    }
    uint8_t disk_attr(const std::string& name) { return scripted::find_file("C:\\", name)->attr; }
    void run(const std::string& input) {
        machine().input = input;
        run_on_selection(files.data(), files.last_index(), 'a', "*.*");
    }
    listing files;
};

struct bits_case {
    const char* label;
    const char* answers;
    // Both are whole bytes on the disk: after is before with its two low bits replaced by the
    // answers. With answers "01", 0x26 loses 0x02, leaving 0x24, and 0x01 is added, giving 0x25.
    uint8_t before;
    uint8_t after;
};

class attr_change_bits : public attr_change, public ::testing::WithParamInterface<bits_case> {};

TEST_P(attr_change_bits, replaces_hidden_and_read_only_and_keeps_the_rest) {
    const bits_case& c = GetParam();
    add_file("READ    .ME ", "READ.ME", c.before);
    // After the two answers, y confirms the one file and x is the key for the closing prompt.
    run(std::string(c.answers) + "yx");
    EXPECT_OUTPUT(selected_line({"READ    .ME "}) + echoed_word("atrb ") + bit_prompts(c.answers[0], c.answers[1]) +
                  shown_and_asked("atrb   READ.ME  ", 'y') + closing());
    EXPECT_EQ(machine().set_attribute_calls,
              (std::vector<std::pair<std::string, uint16_t>>{{"READ.ME", static_cast<uint16_t>(c.after)}}));
    EXPECT_EQ(disk_attr("READ.ME"), c.after);
    EXPECT_TRUE(machine().commands.empty());
}

// The escape case is written as two literals because a hex escape takes every hex digit after it:
// joined, the 1 would become part of the escape.
INSTANTIATE_TEST_SUITE_P(answers, attr_change_bits,
                         ::testing::Values(bits_case{"one_one_keeps_archive_and_system", "11", 0x24, 0x27},
                                           bits_case{"zero_one_clears_hidden_sets_read_only", "01", 0x26, 0x25},
                                           bits_case{"letter_and_enter_clear_both", "x\r", 0x23, 0x20},
                                           bits_case{"one_zero_on_a_plain_file", "10", 0x00, 0x02},
                                           bits_case{"escape_clears_a_bit",
                                                     "\x1b"
                                                     "1",
                                                     0xE6, 0xE5}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(attr_change_prompts, yield_the_bits_from_the_digit_one_only) {
    // The first answer weighs 2 (hidden), the second 1 (read-only). "22" gives 0, so the digit is
    // compared with '1' and not read as a number.
    const std::pair<const char*, uint8_t> cases[] = {{"11", 3},  {"10", 2}, {"01", 1},   {"00", 0},
                                                     {"x\r", 0}, {"22", 0}, {"1\x1b", 2}};
    for (const auto& [answers, bits] : cases) {
        scripted::reset();
        machine().input = answers;
        EXPECT_EQ(ask_attr_bits(), bits) << scripted::visible(answers);
        EXPECT_OUTPUT(bit_prompts(answers[0], answers[1]));
    }
}

TEST(attr_change_prompts, a_cursor_key_is_one_answer) {
    scripted::reset();
    // Up (0, 72) at the first prompt, then "1" at the second.
    machine().input = std::string("\0H1", 3);
    // The key's 0 and scan code must be taken together as the first answer. Were the scan code
    // left over, it would be the second answer, the result would be 0 and the "1" would stay
    // unread.
    EXPECT_EQ(ask_attr_bits(), 1);
    EXPECT_OUTPUT(bit_prompts('\0', '1'));
    EXPECT_EQ(machine().input_pos, machine().input.size());
}

TEST_F(attr_change, prompts_are_asked_with_no_selection_and_nothing_changes) {
    add_file("READ    .ME ", "READ.ME", 0x21, false);
    // With no file selected, no confirmation comes between the two bit answers and the closing, so
    // x is already the closing key.
    run("11x");
    EXPECT_OUTPUT(selected_line({}) + echoed_word("atrb ") + bit_prompts('1', '1') + closing());
    EXPECT_TRUE(machine().set_attribute_calls.empty());
    EXPECT_EQ(disk_attr("READ.ME"), 0x21);
}

TEST_F(attr_change, escape_leaves_that_file_untouched) {
    add_file("READ    .ME ", "READ.ME", 0x20);
    add_file("GAME    .EXE", "GAME.EXE", 0x20);
    // Both bits are asked once for the batch, then Esc answers for READ.ME and y for GAME.EXE,
    // which goes from 0x20 to 0x23.
    run("11\x1byx");
    EXPECT_EQ(disk_attr("READ.ME"), 0x20);
    EXPECT_EQ(disk_attr("GAME.EXE"), 0x23);
    EXPECT_EQ(machine().set_attribute_calls, (std::vector<std::pair<std::string, uint16_t>>{{"GAME.EXE", 0x23}}));
}

TEST_F(attr_change, g_applies_the_bits_to_the_later_files_without_asking) {
    add_file("A       .TXT", "A.TXT", 0x20);
    add_file("B       .TXT", "B.TXT", 0x22);
    add_file("C       .TXT", "C.TXT", 0x21);
    run("01gx");
    EXPECT_OUTPUT(selected_line({"A       .TXT", "B       .TXT", "C       .TXT"}) + echoed_word("atrb ") +
                  bit_prompts('0', '1') + shown_and_asked("atrb   A.TXT  ", 'g') + shown_only("atrb   B.TXT  ") +
                  shown_only("atrb   C.TXT  ") + closing());
    // Three different starting bytes end alike: 0x20 gains the read-only bit, 0x22 swaps hidden
    // for it, and 0x21 already has it.
    EXPECT_EQ(disk_attr("A.TXT"), 0x21);
    EXPECT_EQ(disk_attr("B.TXT"), 0x21);
    EXPECT_EQ(disk_attr("C.TXT"), 0x21);
}

TEST_F(attr_change, hidden_file_is_made_visible_again) {
    add_file("SECRET  .DAT", "SECRET.DAT", 0x22);
    run("00yx");
    EXPECT_EQ(disk_attr("SECRET.DAT"), 0x20);
}

// A file gone since the listing was read: nothing is read, so nothing is
// written back; the file is named as not found and the batch goes on.
TEST_F(attr_change, missing_file_is_said_and_the_batch_goes_on) {
    files.add("GONE    .TXT", true);
    add_file("READ    .ME ", "READ.ME", 0x20);
    run("11yyx");
    EXPECT_EQ(machine().set_attribute_calls, (std::vector<std::pair<std::string, uint16_t>>{{"READ.ME", 0x23}}));
    EXPECT_EQ(scripted::current_directory().size(), 1u);
    EXPECT_OUTPUT(selected_line({"GONE    .TXT", "READ    .ME "}) + echoed_word("atrb ") + bit_prompts('1', '1') +
                  shown_and_asked("atrb   GONE.TXT  ", 'y') + file_failure(FILE_NOT_FOUND_TEXT, "GONE.TXT") +
                  shown_and_asked("atrb   READ.ME  ", 'y') + closing());
}

TEST_F(attr_change, unreadable_attributes_are_never_written) {
    // Called without the batch: the failed read of the old byte is reported and ends the call
    // before any write.
    set_file_attributes("NOWHERE.TXT", 3);
    EXPECT_TRUE(machine().set_attribute_calls.empty());
    EXPECT_OUTPUT(file_failure(FILE_NOT_FOUND_TEXT, "NOWHERE.TXT"));
}

// A disk that refuses the change: each file is named as denied, keeps its
// attributes, and the batch goes on to the next.
TEST_F(attr_change, refused_change_is_said_for_each_file) {
    add_file("A       .TXT", "A.TXT", 0x20);
    add_file("B       .TXT", "B.TXT", 0x21);
    machine().read_only_disk = true;
    run("10gx");
    EXPECT_OUTPUT(selected_line({"A       .TXT", "B       .TXT"}) + echoed_word("atrb ") + bit_prompts('1', '0') +
                  shown_and_asked("atrb   A.TXT  ", 'g') + file_failure(ACCESS_DENIED_TEXT, "A.TXT") +
                  shown_only("atrb   B.TXT  ") + file_failure(ACCESS_DENIED_TEXT, "B.TXT") + closing());
    EXPECT_EQ(disk_attr("A.TXT"), 0x20);
    EXPECT_EQ(disk_attr("B.TXT"), 0x21);
    // The scripted machine records an attempt even when it refuses it. Two entries show that the
    // first refusal neither stopped the batch nor cancelled the g.
    EXPECT_EQ(machine().set_attribute_calls.size(), 2u);
}

TEST_F(attr_change, set_writes_nothing_on_the_screen) {
    add_file("READ    .ME ", "READ.ME", 0x35);
    set_file_attributes("READ.ME", 2);
    // 0x35 without its two low bits is 0x34, and hidden adds 0x02. The atrb line seen in the other
    // tests comes from the batch, so a successful change adds no text.
    EXPECT_EQ(disk_attr("READ.ME"), 0x36);
    EXPECT_EQ(machine().output, "");
}

}  // namespace
