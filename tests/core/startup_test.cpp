// The command line, the usage text and the refresh cycle.
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/keys.h"
#include "screen/settings.h"
#include "scripted/scripted_dos.h"
#include "startup/settings.h"

namespace {

const std::string ESC = "\x1b";
const std::string CLEAR = ESC + "[m" + ESC + "[2J";

const char* const USAGE[] = {
    "TOVA ver 0.5 Select file with cursol for MS-DOS (afterV2.11) by @zeko",
    "usage >TOVA          ---- Normal(Color) screen ",
    "      >TOVA M        ---- Monoral screen ",
    "      >TOVA C        ---- Color   screen (default)  ",
    "      >TOVA M =8h    ---- Monoral screen ",
    "                         and output 'ESC[=8h' ",
    "      >TOVA C =14h   ---- Color   screen ",
    "                         and output 'ESC[=14h' ",
    "      >TOVA C \">1h\"  ---- Color   screen ",
    "                         and output 'ESC[>1h' ",
    "      >TOVA C m  2795606294  ---- Color   screen ",
    "                                     and output 'ESC[m' ",
    "                                     csr_define down=27;95d ",
    "                                     csr_define left=27;60d... ",
    "      >TOVA C m  -110081211  ---- Color   screen ",
    "                                     and output 'ESC[m' ",
    "                                     csr_define down=10d ",
    "                                     csr_define left=08d... ",
    "      >SET TOVA=C m 0080757772   ---- the arguments TOVA takes ",
    "                                     when it is given none ",
};
const size_t USAGE_LENGTHS[] = {69, 47, 41, 52, 41, 46, 41, 47, 41, 46, 49, 56, 60, 63, 49, 56, 57, 60, 63, 59};

std::string usage_text() {
    std::string text;
    for (const char* line : USAGE) text += std::string(line) + "\r\n";
    return text;
}

std::vector<int> defs() { return std::vector<int>(key_defs, key_defs + KEY_DEF_COUNT); }

struct run_result {
    int status;
    std::string output;
};

run_result run(const std::vector<std::string>& args, const std::string& input = "q") {
    scripted::reset();
    scripted::state().input = input;
    int status = scripted::run_program(args);
    return {status, scripted::state().output};
}

size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(usage, text_is_exact_and_lengths_hold) {
    for (size_t i = 0; i < std::size(USAGE); ++i) EXPECT_EQ(std::strlen(USAGE[i]), USAGE_LENGTHS[i]) << i;
    scripted::reset();
    show_usage();
    EXPECT_EQ(scripted::state().output, usage_text());
}

TEST(arguments, display_mode_is_judged_by_its_first_character) {
    struct mode_case {
        const char* argument;
        int color;
    } cases[] = {{"Color", 1}, {"colour", 1}, {"c", 1}, {"C", 1}, {"mono", 0}, {"M", 0}};
    for (const auto& c : cases) {
        run_result r = run({"tova", c.argument});
        EXPECT_EQ(r.status, 1) << c.argument;
        EXPECT_EQ(color_mode, c.color) << c.argument;
        // The first thing written is the screen clear of the first pass.
        EXPECT_EQ(r.output.rfind(ESC + "[0m" + CLEAR, 0), 0u) << c.argument;
    }
}

TEST(arguments, unknown_display_mode_gives_only_the_usage_and_status_1) {
    for (const char* argument : {"x", "-m", "", "1"}) {
        run_result r = run({"tova", argument, "=8h", "27"});
        EXPECT_EQ(r.status, 1) << argument;
        EXPECT_EQ(r.output, usage_text()) << argument;
        EXPECT_TRUE(scripted::state().find_patterns.empty()) << "nothing is scanned";
        EXPECT_EQ(defs(), std::vector<int>(5, 0)) << "argument 3 is not looked at";
    }
}

TEST(arguments, no_arguments_keeps_the_start_values) {
    run_result r = run({"tova"});
    EXPECT_EQ(color_mode, 1);
    EXPECT_STREQ(init_seq, "\x1b[0m");
    EXPECT_EQ(defs(), std::vector<int>(5, 0));
    EXPECT_STREQ(pattern, "*.*");
    EXPECT_EQ(scripted::state().find_patterns.at(0), "*.*");
    EXPECT_EQ(r.output.rfind(ESC + "[0m" + CLEAR + ESC + "[0;37m", 0), 0u) << scripted::visible(r.output);
}

// A wish for no colours from the machine (NO_COLOR on a host) starts in
// monochrome, unless the command line names a mode.
TEST(arguments, no_color_asked_gives_monochrome_without_a_display_mode) {
    const struct {
        std::vector<std::string> args;
        int color;
    } cases[] = {{{"tova"}, 0}, {{"tova", "C"}, 1}, {{"tova", "m"}, 0}};
    for (const auto& c : cases) {
        scripted::reset();
        scripted::state().input = "q";
        scripted::state().no_color_asked = true;
        EXPECT_EQ(scripted::run_program(c.args), 1);
        EXPECT_EQ(color_mode, c.color) << c.args.size();
        // Monochrome shows no colour digit: the cursor cell is reverse video.
        const std::string out = scripted::state().output;
        EXPECT_EQ(out.find(ESC + "[0;37m") != std::string::npos, c.color == 1) << scripted::visible(out);
    }
}

// Started with no argument, the arguments come from the variable TOVA, split
// as a command line is; any argument given keeps TOVA out.
TEST(arguments, with_none_given_the_arguments_come_from_the_variable_tova) {
    const struct {
        std::vector<std::string> args;
        const char* tova;  // nullptr: not set
        int color;
        std::vector<int> keys;
        const char* init;
    } cases[] = {
        {{"tova"}, "C m 0080757772", 1, {0, 80, 75, 77, 72}, "\x1b[m"},
        {{"tova"}, "M\t\"=8h\"  -110081211 ignored", 0, {-1, 10, 8, 12, 11}, "\x1b[=8h"},
        {{"tova"}, "", 1, {0, 0, 0, 0, 0}, "\x1b[0m"},
        {{"tova", "C"}, "M m 0080757772", 1, {0, 0, 0, 0, 0}, "\x1b[0m"},
        {{"tova"}, nullptr, 1, {0, 0, 0, 0, 0}, "\x1b[0m"},
    };
    for (const auto& c : cases) {
        scripted::reset();
        scripted::state().input = "q";
        if (c.tova != nullptr) scripted::state().environment["TOVA"] = c.tova;
        EXPECT_EQ(scripted::run_program(c.args), 1);
        const std::string what = c.tova == nullptr ? "unset" : c.tova;
        EXPECT_EQ(color_mode, c.color) << what;
        EXPECT_EQ(defs(), c.keys) << what;
        EXPECT_STREQ(init_seq, c.init) << what;
    }
    // A mode TOVA names wrongly gives the usage, as on the command line.
    const run_result r = [] {
        scripted::reset();
        scripted::state().environment["TOVA"] = "x";
        const int status = scripted::run_program({"tova"});
        return run_result{status, scripted::state().output};
    }();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, usage_text());
}

TEST(arguments, screen_sequence_is_written_once_then_starts_every_pass) {
    // "w" and Enter force a second pass before the quit.
    run_result r = run({"tova", "M", "=8h"}, "w\rq");
    const std::string seq = ESC + "[=8h";
    EXPECT_EQ(r.output.rfind(seq + "\r\n" + seq + CLEAR, 0), 0u) << scripted::visible(r.output);
    EXPECT_EQ(count(r.output, seq + "\r\n"), 1u);
    // Each pass writes it twice (the cycle, then the grid) and the quit once.
    EXPECT_EQ(count(r.output, seq + CLEAR), 5u);
    EXPECT_STREQ(init_seq, "\x1b[=8h");
}

TEST(arguments, over_long_screen_sequence_is_cut_at_77_characters) {
    const std::string long_arg(100, 'x');
    run_result r = run({"tova", "c", long_arg});
    EXPECT_EQ(std::string(init_seq), ESC + "[" + std::string(77, 'x'));
    EXPECT_EQ(r.output.rfind(ESC + "[" + std::string(77, 'x') + "\r\n", 0), 0u);
}

TEST(arguments, cursor_key_definitions) {
    struct key_case {
        const char* argument;
        std::vector<int> values;
    } cases[] = {
        {"2795606294", {27, 95, 60, 62, 94}},
        {"-110081211", {-1, 10, 8, 12, 11}},
        {"27", {27, 0, 0, 0, 0}},
        {"0080757772", {0, 80, 75, 77, 72}},
        // Only the first ten characters are read.
        {"010203040506070809", {1, 2, 3, 4, 5}},
        // An odd last character is a value of its own.
        {"271", {27, 1, 0, 0, 0}},
        {"2", {2, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        run({"tova", "c", "m", c.argument});
        EXPECT_EQ(defs(), c.values) << c.argument;
    }
}

TEST(arguments, fourth_and_later_arguments_are_ignored) {
    run_result with_extra = run({"tova", "c", "m", "2795606294", "junk", "more"});
    EXPECT_EQ(defs(), (std::vector<int>{27, 95, 60, 62, 94}));
    run_result without = run({"tova", "c", "m", "2795606294"});
    EXPECT_EQ(with_extra.output, without.output);
    EXPECT_EQ(with_extra.status, 1);
}

TEST(pair_value, reads_two_characters_as_a_decimal) {
    struct pair_case {
        const char* text;
        int value;
    } cases[] = {{"27", 27}, {"-1", -1}, {"08", 8}, {" 7", 7},  {"5x", 5},  {"x5", 0},
                 {"+3", 3},  {"\t4", 4}, {"--", 0}, {"99", 99}, {"123", 12}};
    for (const auto& c : cases) EXPECT_EQ(pair_value(c.text), c.value) << c.text;
}

TEST(startup, memory_that_cannot_be_had_ends_with_status_2) {
    scripted::reset();
    scripted::state().allocations_left = 50;
    EXPECT_EQ(scripted::run_program({"tova"}), 2);
    EXPECT_EQ(scripted::state().output, "");
    EXPECT_EQ(scripted::state().errors, "tova: not enough memory\r\n");
}

TEST(refresh_cycle, pass_order_and_end_of_input_quits) {
    scripted::reset();
    scripted::current_directory() = {{"B.TXT"}, {"SUB", 0x10}, {"A.TXT"}};
    scripted::state().input = "";
    EXPECT_EQ(scripted::run_program({"tova"}), 1);
    const std::string out = scripted::state().output;
    const std::string expected_start = ESC + "[0m" + CLEAR + ESC + "[0;37m" + ESC + "[0m" + CLEAR + ESC + "[1B" + ESC +
                                       "[0;33mSUB            " + ESC + "[0;32mA       .TXT   " + ESC +
                                       "[0;32mB       .TXT   " + ESC + "[H" + ESC + "[22B" + ESC + "[0m" + ESC + "[K" +
                                       ESC + "[1A" + ESC + "[7;36m";
    EXPECT_EQ(out.rfind(expected_start, 0), 0u) << scripted::visible(out);
    // End of input at the first key ends as the quit key does.
    const std::string quit = ESC + "[0;37m" + ESC + "[0m" + CLEAR;
    EXPECT_EQ(out.substr(out.size() - quit.size()), quit);
}
