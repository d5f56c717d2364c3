// Key folding, the cursor-key definitions and the keys without an action.
#include <functional>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "input/keys.h"

using namespace browser_test;

namespace {

class browse_keys : public browser_fixture {
protected:
    void define(std::vector<int> defs) {
        for (int i = 0; i < KEY_DEF_COUNT; ++i) key_defs[i] = static_cast<int8_t>(defs[i]);
    }
};

TEST(browse_keys_fold, upper_case_letters_only_become_lower_case) {
    const struct {
        int code;
        int folded;
    } cases[] = {{'A', 'a'}, {'Q', 'q'}, {'Z', 'z'}, {'@', '@'}, {'[', '['}, {'`', '`'},
                 {'a', 'a'}, {'z', 'z'}, {'{', '{'}, {0, 0},     {13, 13},   {'0', '0'},
                 {127, 127}, {128, 128}, {193, 193}, {218, 218}, {255, 255}};
    for (const auto& c : cases) EXPECT_EQ(fold_key(c.code), c.folded) << c.code;
}

class browse_quit_key : public browse_keys, public ::testing::WithParamInterface<const char*> {};

TEST_P(browse_quit_key, lower_and_upper_q_quit_with_status_1) {
    add_files(3);
    const std::string out = press(std::string(GetParam()) + "6");
    EXPECT_SAME_BYTES(cursor_on(0) + quit_bytes(), out);
    EXPECT_TRUE(exited);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(scripted::state().input_pos, 1u) << "a key was read after the quit key";
}

INSTANTIATE_TEST_SUITE_P(browse_keys, browse_quit_key, ::testing::Values("q", "Q"),
                         [](const auto& info) { return std::string(info.param[0] == 'q' ? "lower" : "upper"); });

TEST_F(browse_keys, end_of_input_while_a_key_is_awaited_quits) {
    add_files(3);
    const std::string out = press("6");
    EXPECT_SAME_BYTES(cursor_on(0) + plain(0) + RIGHT + cursor_on(1) + quit_bytes(), out);
    EXPECT_TRUE(exited);
    EXPECT_EQ(status, 1);
}

TEST_F(browse_keys, h_rings_the_bell_and_the_loop_goes_on) {
    add_files(3);
    const std::string out = press(
        "H"
        "6"
        "q");
    EXPECT_SAME_BYTES(cursor_on(0) + BELL + plain(0) + RIGHT + cursor_on(1) + quit_bytes(), out);
}

// Without argument 3 the lead-in is code 0, so code 0 alone is not a key.
TEST_F(browse_keys, every_code_without_an_action_rings_once) {
    add_files(10);
    const std::string acting = "\r2468.acdgtu0wpq@ACDGTUWPQ";
    std::string keys;
    for (int code = 1; code <= 255; ++code) {
        if (acting.find(static_cast<char>(code)) == std::string::npos) keys += static_cast<char>(code);
    }
    const std::string out = press(keys + "q");
    EXPECT_SAME_BYTES(cursor_on(0) + times(BELL, static_cast<int>(keys.size())) + quit_bytes(), out);
    EXPECT_EQ(scripted::state().input_pos, keys.size() + 1);
}

// Negative definitions: a code of 128 to 255 must not meet them as a
// signed byte.
struct definitions {
    const char* what;
    std::vector<int> defs;
};

class browse_high_codes : public browse_keys, public ::testing::WithParamInterface<definitions> {};

const definitions HIGH_CODE_DEFINITIONS[] = {
    {"none", {0, 0, 0, 0, 0}},
    {"negative", {-1, -128, -127, -2, -1}},
    {"all_minus_1", {-1, -1, -1, -1, -1}},
};

TEST_P(browse_high_codes, codes_128_to_255_ring_whatever_the_definitions) {
    std::string keys;
    for (int code = 128; code <= 255; ++code) keys += static_cast<char>(code);
    add_files(10);
    define(GetParam().defs);
    const std::string out = press(keys + "q");
    EXPECT_SAME_BYTES(cursor_on(0) + times(BELL, 128) + quit_bytes(), out);
}

INSTANTIATE_TEST_SUITE_P(browse_keys, browse_high_codes, ::testing::ValuesIn(HIGH_CODE_DEFINITIONS),
                         [](const auto& info) { return std::string(info.param.what); });

// Fifteen files; each case's keys, then what is written between the first
// cursor cell and the quit.
struct key_case {
    const char* what;
    std::vector<int> defs;
    std::vector<int> keys;
    std::function<std::string(const browser_fixture&)> expected;
    size_t keys_read = SIZE_MAX;  // all of them unless said
};

class browse_key_table : public browse_keys, public ::testing::WithParamInterface<key_case> {};

const std::vector<int> NO_DEFS = {0, 0, 0, 0, 0};
const std::vector<int> ESC_DEFS = {27, 95, 60, 62, 94};    // argument 3 "2795606294"
const std::vector<int> SINGLE_DEFS = {-1, 10, 8, 12, 11};  // argument 3 "-110081211"

const key_case KEY_CASES[] = {
    // No argument 3: code 0 is the lead-in and a second 0 is down.
    {"pair_0_0_moves_down", NO_DEFS, {0, 0, 'q'}, [](auto& f) { return f.step(0, 5, DOWN); }},
    // Any other second code is no key of the browser's: the bell and
    // nothing else, whatever letter or digit the code happens to be.
    {"pair_0_72_rings", NO_DEFS, {0, 72, 'q'}, [](auto&) { return BELL; }},
    {"pair_0_75_rings", NO_DEFS, {0, 75, 'q'}, [](auto&) { return BELL; }},
    {"pair_0_80_rings", NO_DEFS, {0, 80, 'q'}, [](auto&) { return BELL; }},
    {"pair_0_81_rings_and_does_not_quit",
     NO_DEFS,
     {0, 81, '6', 'q'},
     [](auto& f) { return BELL + f.step(0, 1, RIGHT); }},
    {"pair_0_then_a_digit_rings", NO_DEFS, {0, '6', 'q'}, [](auto&) { return BELL; }},
    {"pair_0_then_q_rings", NO_DEFS, {0, 'q', 'q'}, [](auto&) { return BELL; }},
    // Lead-in 27.
    {"pair_27_95_moves_down", ESC_DEFS, {27, 95, 'q'}, [](auto& f) { return f.step(0, 5, DOWN); }},
    {"pair_27_62_moves_right", ESC_DEFS, {27, 62, 'q'}, [](auto& f) { return f.step(0, 1, RIGHT); }},
    {"pair_27_60_moves_left",
     ESC_DEFS,
     {'6', 27, 60, 'q'},
     [](auto& f) { return f.step(0, 1, RIGHT) + f.step(1, 0, LEFT); }},
    {"pair_27_94_moves_up",
     ESC_DEFS,
     {'2', 27, 94, 'q'},
     [](auto& f) { return f.step(0, 5, DOWN) + f.step(5, 0, UP); }},
    {"code_95_alone_rings", ESC_DEFS, {95, 'q'}, [](auto&) { return BELL; }},
    {"codes_60_62_94_alone_ring", ESC_DEFS, {60, 62, 94, 'q'}, [](auto&) { return BELL + BELL + BELL; }},
    {"pair_27_27_rings", ESC_DEFS, {27, 27, 'q'}, [](auto&) { return BELL; }},
    {"pair_27_then_a_digit_rings", ESC_DEFS, {27, '6', 'q'}, [](auto&) { return BELL; }},
    // A lead-in followed by itself is the lead-in's own key.
    {"lead_in_p_twice_switches_the_information_line",
     {'p', 95, 60, 62, 94},
     {'p', 'p', 'q'},
     [](auto& f) { return info_switch_bytes() + f.cell(0, CELL_CURSOR, false, false); }},
    {"lead_in_p_then_another_code_rings", {'p', 95, 60, 62, 94}, {'p', 'P', 'q'}, [](auto&) { return BELL; }},
    {"code_0_rings_with_lead_in_27", ESC_DEFS, {0, 'q'}, [](auto&) { return BELL; }},
    {"digits_still_move_with_lead_in_27", ESC_DEFS, {'2', 'q'}, [](auto& f) { return f.step(0, 5, DOWN); }},
    // Single codes.
    {"single_10_moves_down", SINGLE_DEFS, {10, 'q'}, [](auto& f) { return f.step(0, 5, DOWN); }},
    {"single_12_moves_right", SINGLE_DEFS, {12, 'q'}, [](auto& f) { return f.step(0, 1, RIGHT); }},
    {"single_8_moves_left",
     SINGLE_DEFS,
     {12, 8, 'q'},
     [](auto& f) { return f.step(0, 1, RIGHT) + f.step(1, 0, LEFT); }},
    {"single_11_moves_up", SINGLE_DEFS, {10, 11, 'q'}, [](auto& f) { return f.step(0, 5, DOWN) + f.step(5, 0, UP); }},
    {"single_codes_ring_without_definitions",
     NO_DEFS,
     {10, 8, 12, 11, 'q'},
     [](auto&) { return BELL + BELL + BELL + BELL; }},
    {"code_0_rings_with_single_codes", SINGLE_DEFS, {0, 'q'}, [](auto&) { return BELL; }},
    {"digits_still_move_with_single_codes", SINGLE_DEFS, {'6', 'q'}, [](auto& f) { return f.step(0, 1, RIGHT); }},
    // 65 is translated before folding.
    {"defined_65_moves_right", {-1, 0, 0, 65, 0}, {65, 'q'}, [](auto& f) { return f.step(0, 1, RIGHT); }},
    {"defined_65_after_lead_in_27", {27, 0, 0, 65, 0}, {27, 65, 'q'}, [](auto& f) { return f.step(0, 1, RIGHT); }},
    // Equal definitions: down, left, right, up in that order. The cursor
    // first goes to entry 6 (row 1, column 1).
    {"equal_definitions_down_wins",
     {-1, 9, 9, 9, 9},
     {'2', '6', 9, 'q'},
     [](auto& f) { return f.step(0, 5, DOWN) + f.step(5, 6, RIGHT) + f.step(6, 11, DOWN); }},
    {"equal_definitions_left_before_right_and_up",
     {-1, 1, 9, 9, 9},
     {'2', '6', 9, 'q'},
     [](auto& f) { return f.step(0, 5, DOWN) + f.step(5, 6, RIGHT) + f.step(6, 5, LEFT); }},
    {"equal_definitions_right_before_up",
     {-1, 1, 2, 9, 9},
     {'2', '6', 9, 'q'},
     [](auto& f) { return f.step(0, 5, DOWN) + f.step(5, 6, RIGHT) + f.step(6, 7, RIGHT); }},
    {"equal_definitions_after_lead_in",
     {27, 9, 9, 9, 9},
     {'6', 27, 9, 'q'},
     [](auto& f) { return f.step(0, 1, RIGHT) + f.step(1, 6, DOWN); }},
    // A negative lead-in other than -1 matches no code: nothing is translated.
    {"lead_in_minus_2_translates_nothing",
     {-2, 10, 8, 12, 11},
     {10, 8, 12, 11, 254, 0, 'q'},
     [](auto&) { return times(BELL, 6); }},
    {"lead_in_minus_9_translates_nothing", {-9, 0, 0, 0, 0}, {0, 0, 247, 0, 'q'}, [](auto&) { return times(BELL, 4); }},
    {"digits_still_move_with_lead_in_minus_2",
     {-2, 10, 8, 12, 11},
     {'6', 'q'},
     [](auto& f) { return f.step(0, 1, RIGHT); }},
};

TEST_P(browse_key_table, dispatches_as_defined) {
    const key_case& c = GetParam();
    add_files(15);
    define(c.defs);
    std::string keys;
    for (int k : c.keys) keys += static_cast<char>(k);
    const std::string out = press(keys);
    EXPECT_SAME_BYTES(cursor_on(0) + c.expected(*this) + quit_bytes(), out);
    EXPECT_TRUE(exited);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(scripted::state().input_pos, c.keys_read == SIZE_MAX ? keys.size() : c.keys_read);
}

INSTANTIATE_TEST_SUITE_P(browse_keys, browse_key_table, ::testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(browse_keys, pair_0_80_leaves_the_information_line_on) {
    add_files(3);
    press(codes({0, 80, 'q'}));
    EXPECT_EQ(show_info, 1);
}

// The PC's function and cursor keys after the lead-in 0 (Home 71, PgUp 73,
// End 79, PgDn 81, Insert 82, Delete 83, F1 to F10 59 to 68, Alt codes):
// every second code that is no definition rings once and acts on nothing.
class browse_second_codes : public browse_keys, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(browse_second_codes, every_second_code_without_a_definition_rings_once) {
    {
        const std::vector<int>& defs = GetParam();
        add_files(10);
        define(defs);
        std::string keys;
        int pairs = 0;
        for (int code = 1; code <= 255; ++code) {
            if (code == defs[KEY_DOWN] || code == defs[KEY_LEFT] || code == defs[KEY_RIGHT] || code == defs[KEY_UP])
                continue;
            keys += codes({defs[KEY_PREFIX], code});
            ++pairs;
        }
        const std::string out = press(keys + "q");
        EXPECT_SAME_BYTES(cursor_on(0) + times(BELL, pairs) + quit_bytes(), out);
        EXPECT_EQ(scripted::state().input_pos, keys.size() + 1);
        EXPECT_EQ(show_info, 1);
    }
}

// The lead-in 0 without definitions, and argument 3's lead-in 27.
INSTANTIATE_TEST_SUITE_P(browse_keys, browse_second_codes, ::testing::Values(NO_DEFS, ESC_DEFS), [](const auto& info) {
    return info.index == 0 ? std::string("lead_in_0") : std::string("lead_in_27");
});

// Argument 3 as the usage text gives it, through the whole program.
struct argument_3_case {
    const char* what;
    const char* defs;
    std::string keys;
};

class browse_argument_3 : public browse_keys, public ::testing::WithParamInterface<argument_3_case> {};

const argument_3_case ARGUMENT_3_CASES[] = {
    {"lead_in_27", "2795606294", codes({27, 95, 'q'})},
    {"single_codes", "-110081211", codes({10, 'q'})},
};

TEST_P(browse_argument_3, argument_3_definitions_reach_the_key_loop) {
    const argument_3_case& c = GetParam();
    std::vector<scripted::file> files;
    for (int i = 0; i < 10; ++i) files.push_back(scripted::file{"F" + std::to_string(i) + ".TXT"});
    scripted::state().directories["C:\\"] = files;
    scripted::state().input = c.keys;
    EXPECT_EQ(scripted::run_program({"tova", "c", "m", c.defs}), 1);
    const std::string& out = scripted::state().output;
    const size_t end = out.find(HEADER_END);
    ASSERT_NE(end, std::string::npos);
    auto file_cell = [](int i, int16_t mode) {
        return cell_bytes("F" + std::to_string(i) + "      .TXT", 0, mode, false, true);
    };
    const std::string expected = file_cell(0, CELL_CURSOR) + file_cell(0, CELL_PLAIN) + DOWN +
                                 file_cell(5, CELL_CURSOR) + sgr(7, 0) + ESC + "[m" + CLEAR;
    EXPECT_SAME_BYTES(expected, out.substr(end + HEADER_END.size()));
}

INSTANTIATE_TEST_SUITE_P(browse_keys, browse_argument_3, ::testing::ValuesIn(ARGUMENT_3_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

// Home (0, 71) is no go command and F10 (0, 68) no delete batch: the
// keys after them are taken as keys of their own.
class browse_unbound_pair : public browse_keys, public ::testing::WithParamInterface<int> {};

TEST_P(browse_unbound_pair, starts_no_batch) {
    add_files(3);
    const std::string out = press(codes({0, GetParam()}) + "\r" + "q");
    EXPECT_TRUE(exited);
    EXPECT_SAME_BYTES(cursor_on(0) + BELL + selected(0) + plain(0, true) + RIGHT + cursor_on(1) + quit_bytes(), out);
    EXPECT_TRUE(scripted::state().commands.empty());
    EXPECT_TRUE(scripted::state().set_attribute_calls.empty());
}

// Home, F10, Alt-D and Alt-U.
INSTANTIATE_TEST_SUITE_P(browse_keys, browse_unbound_pair, ::testing::Values(71, 68, 32, 22));

// With 65 defined as a cursor key, 97 is still the attribute command.
TEST_F(browse_keys, code_97_is_not_translated_by_a_definition_of_65) {
    add_files(3);
    define({-1, 0, 0, 65, 0});
    const std::string out = press(
        "a"
        "00"
        "x");
    EXPECT_FALSE(exited) << "browse should return after the batch";
    const std::string opening = cursor_on(0) + STATUS_LINE + sgr(6, 0) + "Selected file=  ";
    EXPECT_EQ(out.substr(0, opening.size()), opening) << scripted::visible(out);
    EXPECT_NE(out.find("==>" + sgr(7, 0) + "atrb \r\n"), std::string::npos) << scripted::visible(out);
}

}  // namespace
