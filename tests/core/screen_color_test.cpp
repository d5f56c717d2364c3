// The attribute sequence in both display modes and the colour of an entry.
#include <cstring>
#include <string>
#include <vector>

#include "screen/color.h"
#include "screen/settings.h"
#include "screen_fixture.h"

using screen_test::ESC;

namespace {

struct color_case {
    int16_t colour;
    int16_t attribute;
    std::string in_colour;
    std::string in_monochrome;
};

// Every pair the program hands to set_color, directly or via color_for_attr.
const std::vector<color_case> COLOR_PAIRS = {
    {7, 0, ESC + "[0;37m", ESC + "[0;0m"}, {7, 7, ESC + "[7;37m", ESC + "[7;7m"}, {7, 4, ESC + "[4;37m", ESC + "[4;4m"},
    {2, 7, ESC + "[7;32m", ESC + "[7;7m"}, {1, 7, ESC + "[7;31m", ESC + "[7;7m"}, {6, 7, ESC + "[7;36m", ESC + "[7;7m"},
    {6, 0, ESC + "[0;36m", ESC + "[0;0m"}, {1, 0, ESC + "[0;31m", ESC + "[0;0m"}, {2, 0, ESC + "[0;32m", ESC + "[0;0m"},
    {3, 0, ESC + "[0;33m", ESC + "[0;4m"}, {5, 0, ESC + "[0;35m", ESC + "[0;0m"}, {3, 7, ESC + "[7;33m", ESC + "[7;4m"},
    {5, 7, ESC + "[7;35m", ESC + "[7;7m"},
};

class screen_set_color : public screen_test::screen_fixture {
protected:
    // The template must keep its fixed characters whatever was asked before.
    void expect_template_form() {
        EXPECT_EQ(sgr_template[0], 27);
        EXPECT_EQ(sgr_template[1], '[');
        EXPECT_EQ(sgr_template[3], ';');
        EXPECT_EQ(sgr_template[7], 0);
        if (color_mode != 0) {
            EXPECT_EQ(std::strlen(sgr_template), 7u);
            EXPECT_EQ(sgr_template[4], '3');
            EXPECT_EQ(sgr_template[6], 'm');
        } else {
            EXPECT_EQ(std::strlen(sgr_template), 6u);
            EXPECT_EQ(sgr_template[5], 'm');
        }
    }
};

TEST_F(screen_set_color, every_pair_alone_in_both_modes) {
    for (int16_t mode : {1, 0}) {
        for (const color_case& c : COLOR_PAIRS) {
            scripted::reset();
            color_mode = mode;
            set_color(c.colour, c.attribute);
            EXPECT_BYTES(mode ? c.in_colour : c.in_monochrome, take_output())
                << "mode " << mode << " pair " << c.colour << "," << c.attribute;
        }
    }
}

// One template is rewritten in place: a long run of calls in any order must
// give each call's own sequence, with nothing left over from the one before
// (monochrome yellow's "4" in particular).
TEST_F(screen_set_color, many_calls_rewrite_the_one_template) {
    for (int16_t mode : {1, 0}) {
        scripted::reset();
        color_mode = mode;
        std::string expected;
        for (int round = 0; round < 5; ++round) {
            for (size_t k = 0; k < COLOR_PAIRS.size(); ++k) {
                // A different order each round, so every pair follows many others.
                const color_case& c = COLOR_PAIRS[(k * (2 * round + 1) + round) % COLOR_PAIRS.size()];
                set_color(c.colour, c.attribute);
                expected += mode ? c.in_colour : c.in_monochrome;
                expect_template_form();
                EXPECT_EQ(std::string(sgr_template), mode ? c.in_colour : c.in_monochrome);
            }
        }
        EXPECT_BYTES(expected, take_output()) << "mode " << mode;
    }
}

TEST_F(screen_set_color, monochrome_yellow_then_other_colours) {
    color_mode = 0;
    set_color(3, 7);
    set_color(2, 7);
    set_color(3, 0);
    set_color(6, 7);
    set_color(7, 4);
    set_color(1, 0);
    EXPECT_BYTES(ESC + "[7;4m" + ESC + "[7;7m" + ESC + "[0;4m" + ESC + "[7;7m" + ESC + "[4;4m" + ESC + "[0;0m",
                 take_output());
}

struct attr_case {
    uint8_t file_attr;
    int16_t attribute;
    std::string in_colour;
    std::string in_monochrome;
};

class screen_color_for_attr : public screen_test::screen_fixture {};

TEST_F(screen_color_for_attr, first_rule_that_holds_decides) {
    const std::vector<attr_case> cases = {
        // Rule 1: no bit at all is green.
        {0x00, 0, ESC + "[0;32m", ESC + "[0;0m"},
        {0x00, 7, ESC + "[7;32m", ESC + "[7;7m"},
        // Rule 2: the directory bit wins over every other bit.
        {0x10, 0, ESC + "[0;33m", ESC + "[0;4m"},
        {0x10, 7, ESC + "[7;33m", ESC + "[7;4m"},
        {0x11, 7, ESC + "[7;33m", ESC + "[7;4m"},
        {0x12, 0, ESC + "[0;33m", ESC + "[0;4m"},
        {0x17, 0, ESC + "[0;33m", ESC + "[0;4m"},
        {0x30, 7, ESC + "[7;33m", ESC + "[7;4m"},
        {0xFF, 0, ESC + "[0;33m", ESC + "[0;4m"},
        // Rule 3: system before hidden and read-only.
        {0x04, 0, ESC + "[0;31m", ESC + "[0;0m"},
        {0x06, 0, ESC + "[0;31m", ESC + "[0;0m"},
        {0x05, 7, ESC + "[7;31m", ESC + "[7;7m"},
        {0x07, 0, ESC + "[0;31m", ESC + "[0;0m"},
        {0xEF, 0, ESC + "[0;31m", ESC + "[0;0m"},
        // Rule 4: hidden before read-only.
        {0x02, 0, ESC + "[0;36m", ESC + "[0;0m"},
        {0x03, 7, ESC + "[7;36m", ESC + "[7;7m"},
        {0x22, 0, ESC + "[0;36m", ESC + "[0;0m"},
        // Rule 5: read-only.
        {0x01, 0, ESC + "[0;35m", ESC + "[0;0m"},
        {0x01, 7, ESC + "[7;35m", ESC + "[7;7m"},
        {0x21, 0, ESC + "[0;35m", ESC + "[0;0m"},
        // Rule 6: only bits outside the four.
        {0x20, 0, ESC + "[0;37m", ESC + "[0;0m"},
        {0x08, 0, ESC + "[0;37m", ESC + "[0;0m"},
        {0x28, 7, ESC + "[7;37m", ESC + "[7;7m"},
        {0x80, 0, ESC + "[0;37m", ESC + "[0;0m"},
        // The attribute digit is handed on unchanged.
        {0x00, 4, ESC + "[4;32m", ESC + "[4;4m"},
        {0x10, 4, ESC + "[4;33m", ESC + "[4;4m"},
    };
    for (int16_t mode : {1, 0}) {
        for (const attr_case& c : cases) {
            scripted::reset();
            color_mode = mode;
            color_for_attr(c.file_attr, c.attribute);
            EXPECT_BYTES(mode ? c.in_colour : c.in_monochrome, take_output())
                << "mode " << mode << " attr 0x" << std::hex << int(c.file_attr) << " digit " << c.attribute;
        }
    }
}

}  // namespace
