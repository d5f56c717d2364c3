// The update copy: lookups, the verdict on the two stamps, the copy
// command, and the stamp comparison itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/line_buffers.h"
#include "commands/update.h"
#include "core/commands_fixture.h"

using namespace commands_test;

namespace {

// 1989-03-15 14:05:32 and neighbours.
constexpr uint16_t DATE = 0x126F;
constexpr uint16_t TIME = 0x70B0;
constexpr uint16_t DAY_BEFORE = 0x126E;
constexpr uint16_t DAY_AFTER = 0x1270;
constexpr uint16_t TWO_SECONDS_EARLIER = 0x70AF;
constexpr uint16_t MINUTE_LATER = 0x70D0;

const std::string DONE = END + END;

class update_copy : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        std::memset(target, 0, sizeof target);
    }
    void put(const std::string& dir, const std::string& name, uint16_t date = DATE, uint16_t time = TIME,
             uint8_t attr = 0x20) {
        scripted::file f;
        f.name = name;
        f.attr = attr;
        f.date = date;
        f.time = time;
        machine().directories[dir].push_back(f);
    }
    void update(const char* name, const std::string& to) {
        std::strcpy(target, to.c_str());
        update_file(name, target);
    }
    char target[LINE_CAPACITY + 1];
};

TEST_F(update_copy, absent_target_is_copied) {
    put("C:\\", "READ.ME");
    machine().directories["B:\\"];
    update("READ.ME", "B:");
    EXPECT_OUTPUT(NOT_THERE + copied("copy READ.ME  B:READ.ME") + DONE);
    EXPECT_EQ(machine().commands, std::vector<std::string>{"copy READ.ME  B:READ.ME"});
    EXPECT_EQ(machine().find_patterns, (std::vector<std::string>{"READ.ME", "B:READ.ME"}));
    // The command line is on the screen, in white, before it runs.
    ASSERT_EQ(machine().output_at_command.size(), 1u);
    EXPECT_EQ(machine().output_at_command[0], machine().output.size() - DONE.size());
}

struct verdict_case {
    const char* label;
    uint16_t target_date;
    uint16_t target_time;
    bool copies;
};

class update_copy_verdict : public update_copy, public ::testing::WithParamInterface<verdict_case> {};

TEST_P(update_copy_verdict, copies_only_over_an_older_target) {
    const verdict_case& c = GetParam();
    put("C:\\", "READ.ME");
    put("B:\\", "READ.ME", c.target_date, c.target_time);
    update("READ.ME", "B:");
    if (c.copies) {
        EXPECT_OUTPUT(ALREADY + OLDER + copied("copy READ.ME  B:READ.ME") + DONE);
        EXPECT_EQ(machine().commands, std::vector<std::string>{"copy READ.ME  B:READ.ME"});
    } else {
        EXPECT_OUTPUT(ALREADY + NEWER + DONE);
        EXPECT_TRUE(machine().commands.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(stamps, update_copy_verdict,
                         ::testing::Values(verdict_case{"older_day", DAY_BEFORE, MINUTE_LATER, true},
                                           verdict_case{"same_day_earlier_time", DATE, TWO_SECONDS_EARLIER, true},
                                           verdict_case{"same_stamp", DATE, TIME, false},
                                           verdict_case{"newer_day", DAY_AFTER, TWO_SECONDS_EARLIER, false},
                                           verdict_case{"same_day_later_time", DATE, MINUTE_LATER, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(update_copy, hidden_target_is_found_and_compared) {
    put("C:\\", "READ.ME");
    put("B:\\", "READ.ME", DATE, TIME, 0x22);
    update("READ.ME", "B:");
    EXPECT_OUTPUT(ALREADY + NEWER + DONE);
    EXPECT_TRUE(machine().commands.empty());
}

TEST_F(update_copy, hidden_source_is_found_too) {
    put("C:\\", "READ.ME", DATE, TIME, 0x26);
    machine().directories["B:\\"];
    update("READ.ME", "B:");
    EXPECT_EQ(machine().commands, std::vector<std::string>{"copy READ.ME  B:READ.ME"});
}

struct target_case {
    const char* label;
    const char* target;
    const char* extended;
    const char* lookup;
    const char* command;
};

class update_copy_target : public update_copy, public ::testing::WithParamInterface<target_case> {};

TEST_P(update_copy_target, ends_in_a_colon_or_backslash) {
    const target_case& c = GetParam();
    // Working below the root, so that "\\" is a directory of its own.
    machine().current_dir[2] = "WORK";
    put("C:\\WORK", "READ.ME");
    update("READ.ME", c.target);
    EXPECT_STREQ(target, c.extended);
    EXPECT_EQ(machine().find_patterns, (std::vector<std::string>{"READ.ME", c.lookup}));
    EXPECT_EQ(machine().commands, std::vector<std::string>{c.command});
    // Extended once: a later file of the batch finds it as it is.
    machine().find_patterns.clear();
    put("C:\\WORK", "GAME.EXE");
    update_file("GAME.EXE", target);
    EXPECT_STREQ(target, c.extended);
}

INSTANTIATE_TEST_SUITE_P(targets, update_copy_target,
                         ::testing::Values(target_case{"drive", "B:", "B:", "B:READ.ME", "copy READ.ME  B:READ.ME"},
                                           target_case{"root", "\\", "\\", "\\READ.ME", "copy READ.ME  \\READ.ME"},
                                           target_case{"below", "SAVE", "SAVE\\", "SAVE\\READ.ME",
                                                       "copy READ.ME  SAVE\\READ.ME"},
                                           target_case{"drive_directory", "B:\\SAVE", "B:\\SAVE\\", "B:\\SAVE\\READ.ME",
                                                       "copy READ.ME  B:\\SAVE\\READ.ME"},
                                           target_case{"already_ended", "B:\\SAVE\\", "B:\\SAVE\\", "B:\\SAVE\\READ.ME",
                                                       "copy READ.ME  B:\\SAVE\\READ.ME"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(update_copy, target_below_is_looked_up_in_that_directory) {
    machine().current_dir[2] = "WORK";
    put("C:\\WORK", "READ.ME");
    put("C:\\WORK\\SAVE", "READ.ME");
    update("READ.ME", "SAVE");
    EXPECT_OUTPUT(ALREADY + NEWER + DONE);
}

TEST_F(update_copy, missing_target_directory_still_copies) {
    put("C:\\", "READ.ME");
    update("READ.ME", "B:\\NONE");
    EXPECT_OUTPUT(NOT_THERE + copied("copy READ.ME  B:\\NONE\\READ.ME") + DONE);
    EXPECT_EQ(machine().commands, std::vector<std::string>{"copy READ.ME  B:\\NONE\\READ.ME"});
}

TEST_F(update_copy, source_gone_is_named_and_nothing_copied) {
    machine().directories["B:\\"];
    update("READ.ME", "SAVE");
    EXPECT_OUTPUT(file_failure(FILE_NOT_FOUND_TEXT, "READ.ME") + DONE);
    EXPECT_TRUE(machine().commands.empty());
    EXPECT_EQ(machine().find_patterns, std::vector<std::string>{"READ.ME"});
    EXPECT_STREQ(target, "SAVE");
}

TEST_F(update_copy, failed_copy_rings_and_tells_it) {
    put("C:\\", "READ.ME");
    machine().on_command = [](const std::string&) -> uint16_t { return 1; };
    update("READ.ME", "B:");
    EXPECT_OUTPUT(NOT_THERE + copied("copy READ.ME  B:READ.ME") + "\a" + support::dialogue::FAILURE_TEXT + END + DONE);
}

TEST_F(update_copy, missing_interpreter_tells_both_lines) {
    put("C:\\", "READ.ME");
    machine().interpreter_missing = true;
    update("READ.ME", "B:");
    EXPECT_OUTPUT(NOT_THERE + copied("copy READ.ME  B:READ.ME") + "\a" + support::dialogue::FAILURE_TEXT + END +
                  NO_INTERPRETER + END + DONE);
}

TEST_F(update_copy, long_copy_command_is_refused_whole) {
    put("C:\\", "READ.ME");
    const std::string dir = "B:\\" + std::string(120, 'S');
    update("READ.ME", dir);
    const std::string command = "copy READ.ME  " + dir + "\\READ.ME";
    EXPECT_EQ(machine().commands, std::vector<std::string>{command});
    EXPECT_EQ(machine().find_patterns, (std::vector<std::string>{"READ.ME", dir + "\\READ.ME"}));
    EXPECT_OUTPUT(NOT_THERE + copied(command) + "\a" + support::dialogue::FAILURE_TEXT + END + DONE);
}

TEST_F(update_copy, longest_target_gains_its_backslash) {
    put("C:\\", "READ.ME");
    const std::string dir(255, 'S');
    update("READ.ME", dir);
    EXPECT_EQ(std::string(target), dir + "\\");
    EXPECT_EQ(machine().commands, std::vector<std::string>{"copy READ.ME  " + dir + "\\READ.ME"});
}

struct stamps_case {
    const char* label;
    uint16_t date_a, time_a, date_b, time_b;
    int sign;
};

class update_copy_stamps : public ::testing::TestWithParam<stamps_case> {};

TEST_P(update_copy_stamps, order_in_time) {
    const stamps_case& c = GetParam();
    const int forward = compare_stamps(c.date_a, c.time_a, c.date_b, c.time_b);
    const int backward = compare_stamps(c.date_b, c.time_b, c.date_a, c.time_a);
    EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
    EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
}

INSTANTIATE_TEST_SUITE_P(cases, update_copy_stamps,
                         ::testing::Values(stamps_case{"same", DATE, TIME, DATE, TIME, 0},
                                           stamps_case{"later_day_earlier_time", DAY_AFTER, 0x0000, DATE, 0xBF7D, 1},
                                           stamps_case{"same_day_later_time", DATE, MINUTE_LATER, DATE, TIME, 1},
                                           stamps_case{"two_seconds", DATE, TIME, DATE, TWO_SECONDS_EARLIER, 1},
                                           // Year 2007 in December against 2008 in January: the
                                           // later year wins whatever the month and day.
                                           stamps_case{"year_before_month", 0x379F, TIME, 0x3821, TIME, -1},
                                           stamps_case{"tenth_month_after_ninth", 0x1341, TIME, 0x1321, TIME, 1},
                                           stamps_case{"day_ten_after_day_nine", 0x126A, TIME, 0x1269, TIME, 1},
                                           stamps_case{"hour_ten_after_hour_nine", DATE, 0x5000, DATE, 0x4F7D, 1},
                                           stamps_case{"last_stamp_after_first", 0xFF9F, 0xBF7D, 0x0021, 0x0000, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
