// A host's text made fit for a terminal line: what cannot be shown as it is
// becomes "?", and the cut counts columns as the terminal does.
#include "host/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct terminal_case {
    const char* what;
    std::string text;
    size_t columns;
    size_t max_bytes;
    std::string shown;
};

const std::string JAPANESE = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // three wide characters
const std::string E_ACUTE = "\xc3\xa9";
const std::string COMBINING_ACUTE = "\xcc\x81";

const terminal_case CASES[] = {
    {"plain", "invoice-2026-11.csv", 79, 79, "invoice-2026-11.csv"},
    {"escape_and_controls",
     "a\x1b[2Jb\r\n\t\x7f"
     "c",
     79, 79, "a?[2Jb????c"},
    {"c1_control_encoded",
     "a\xc2\x9b"
     "31mb",
     79, 79, "a?31mb"},
    {"lone_continuation_byte", "a\x80z", 79, 79, "a?z"},
    {"cut_sequence_at_the_end", "ab\xe6\x97", 79, 79, "ab??"},
    {"overlong_slash", "a\xc0\xafz", 79, 79, "a??z"},
    {"surrogate", "a\xed\xa0\x80z", 79, 79, "a???z"},
    {"above_the_last_code_point", "a\xf4\x90\x80\x80z", 79, 79, "a????z"},
    {"right_to_left_override", "evil\xe2\x80\xaetxt.exe", 79, 79, "evil?txt.exe"},
    {"zero_width_space_and_byte_order_mark",
     "a\xe2\x80\x8b"
     "b\xef\xbb\xbf"
     "c",
     79, 79, "a?b?c"},
    {"latin_letter_kept", "caf" + E_ACUTE + ".txt", 79, 79, "caf" + E_ACUTE + ".txt"},
    {"combining_mark_takes_no_column", "e" + COMBINING_ACUTE + "xyz", 4, 79, "e" + COMBINING_ACUTE + "xyz"},
    {"wide_characters_count_two", JAPANESE + ".txt", 6, 79, JAPANESE},
    {"a_wide_character_not_split_over_the_edge", JAPANESE, 5, 79, JAPANESE.substr(0, 6)},
    {"cut_to_the_columns", std::string(100, 'x'), 79, 200, std::string(79, 'x')},
    {"cut_to_the_bytes_on_a_character_edge", JAPANESE, 79, 8, JAPANESE.substr(0, 6)},
    {"empty", "", 79, 79, ""},
};

class terminal_text_cases : public ::testing::TestWithParam<terminal_case> {};

TEST_P(terminal_text_cases, shows_what_the_terminal_may_be_handed) {
    const terminal_case& c = GetParam();
    EXPECT_EQ(host::terminal_text(c.text, c.columns, c.max_bytes), c.shown);
}

INSTANTIATE_TEST_SUITE_P(texts, terminal_text_cases, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
