// Command batches: composition, confirmation, the one-off DOS line, the
// closing text and the failures the batch reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/batch.h"
#include "core/commands_fixture.h"
#include "screen/settings.h"

using namespace commands_test;

namespace {

// Types a whole dialogue ahead and runs one batch on the listing. The input string holds, in
// order, the typed line or lines, one key for each confirmation that is asked, and one key for the
// closing prompt.
class batch : public ::testing::Test {
protected:
    void SetUp() override { scripted::reset(); }
    void run(int16_t key, const std::string& input) {
        machine().input = input;
        // Rewinding the input lets a test call run twice on one machine. Output and recorded
        // commands are not cleared here, so a test that compares the second batch alone must clear
        // them itself.
        machine().input_pos = 0;
        run_on_selection(files.data(), files.last_index(), key, pattern.c_str());
    }
    listing files;
    std::string pattern = "*.*";  // the one the entries were listed with
};

// The worked examples of composed lines, one selected entry 'READ    .ME '.
struct composed_case {
    const char* label;
    char key;
    const char* input;  // everything typed before the confirmation
    const char* head;   // what the batch writes after the command prompt
    const char* line;
    // True when the composed line itself goes to the interpreter. It is false for update, which
    // issues copy commands of its own, and for atrb, which changes the file directly.
    bool by_interpreter;
};

class batch_composed : public batch, public ::testing::WithParamInterface<composed_case> {};

TEST_P(batch_composed, shows_asks_and_hands_on_the_line) {
    const composed_case& c = GetParam();
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    // Naming the key is enough to create the directory. The update case needs B: to exist as a
    // target.
    machine().directories["B:\\"];
    run(c.key, std::string(c.input) + "y" + "x");
    const std::string expected = selected_line({"READ    .ME "}) + c.head + shown_and_asked(c.line, 'y');
    const std::string& out = machine().output;
    ASSERT_GE(out.size(), expected.size());
    // The start and the end of the output are compared apart, because an update writes its own
    // report between the confirmation and the closing. For the interpreter's commands the size
    // check below proves that nothing stands between them.
    EXPECT_EQ(scripted::visible(out.substr(0, expected.size())), scripted::visible(expected));
    EXPECT_EQ(scripted::visible(out.substr(out.size() - closing().size())), scripted::visible(closing()));
    if (c.by_interpreter) {
        EXPECT_EQ(machine().commands, std::vector<std::string>{c.line});
        EXPECT_EQ(out.size(), expected.size() + closing().size());
    }
}

// The cases below keep just the c_str() pointers, so these strings must live as long as the tests
// do. A pointer taken from a temporary parameter_after() result would dangle by the time a test
// reads it.
const std::string WHITE_WORD_HEAD_COPY = parameter_after("copy ");
const std::string HEAD_DEL = parameter_after("del  ");
const std::string HEAD_GO = parameter_after(" ");
const std::string HEAD_UPDATE = parameter_after("update");
const std::string HEAD_ATRB = echoed_word("atrb ") + bit_prompts('0', '0');
// A word typed at the command prompt is not echoed again, so the parameter prompt follows
// directly.
const std::string HEAD_REN = PARAMETER_PROMPT;

// Each line is the word, two blanks, the name, two blanks and the parameter. The fixed words carry
// their own padding: "copy " gives three blanks before the name, "del  " four, and the typed "ren"
// two. The word for "go" is a single blank, so that line starts with three.
INSTANTIATE_TEST_SUITE_P(
    examples, batch_composed,
    ::testing::Values(composed_case{"copy", 'c', "B:\r", WHITE_WORD_HEAD_COPY.c_str(), "copy   READ.ME  B:", true},
                      composed_case{"del", 'd', "\r", HEAD_DEL.c_str(), "del    READ.ME  ", true},
                      composed_case{"go", 'g', "/x\r", HEAD_GO.c_str(), "   READ.ME  /x", true},
                      composed_case{"update", 'u', "B:\r", HEAD_UPDATE.c_str(), "update  READ.ME  B:", false},
                      composed_case{"atrb", 'a', "00", HEAD_ATRB.c_str(), "atrb   READ.ME  ", false},
                      composed_case{"typed_word", '.', "ren\rX.BAK\r", HEAD_REN.c_str(), "ren  READ.ME  X.BAK", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(batch, copy_of_one_file_byte_for_byte) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    run('c', "B:\ryx");
    EXPECT_OUTPUT(selected_line({"READ    .ME "}) + parameter_after("copy ") +
                  shown_and_asked("copy   READ.ME  B:", 'y') + closing());
    EXPECT_EQ(machine().commands, std::vector<std::string>{"copy   READ.ME  B:"});
    // The line and the answer are on the screen before the command runs,
    // and its own output is shown in cyan.
    ASSERT_EQ(machine().output_at_command.size(), 1u);
    // output_at_command holds the length of the output at the moment a command started, so this
    // cuts off whatever was written later. The last five characters are the answer and two line
    // ends.
    const std::string before = machine().output.substr(0, machine().output_at_command[0]);
    EXPECT_EQ(scripted::visible(before.substr(before.size() - 5)), scripted::visible("y\r\n\r\n"));
    EXPECT_EQ(machine().input_pos, machine().input.size());
}

TEST_F(batch, selected_line_lists_the_selected_entries_in_table_order) {
    files.add("READ    .ME ", true);
    files.add("SKIP    .TXT", false);
    files.add("GAME    .EXE", true);
    // The keys are an empty parameter, Esc for each of the two selected entries, and x for the
    // closing. The unselected entry gets no question, so it needs no key.
    run('t', "\r\x1b\x1bx");
    const std::string head = CYAN + SELECTED_TEXT + WHITE + "READ    .ME |   GAME    .EXE|   " + END;
    EXPECT_EQ(scripted::visible(machine().output.substr(0, head.size())), scripted::visible(head));
    EXPECT_EQ(machine().output.find("SKIP"), std::string::npos);
}

TEST_F(batch, empty_line_at_the_command_prompt_returns_at_once) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    // The two q's are spare: a wait for a confirmation or a closing key would take one and move
    // input_pos past 1.
    run('.', "\rqq");
    EXPECT_OUTPUT(selected_line({"READ    .ME "}));
    EXPECT_EQ(machine().input_pos, 1u);  // no key awaited
    EXPECT_TRUE(machine().commands.empty());
}

TEST_F(batch, end_of_input_at_the_command_prompt_returns_at_once) {
    files.add("READ    .ME ", true);
    // The end of the input counts as an empty line here. It does not end the program, as it does
    // when a single key is awaited.
    run('.', "");
    EXPECT_OUTPUT(selected_line({"READ    .ME "}));
    EXPECT_TRUE(machine().commands.empty());
}

TEST_F(batch, dot_line_runs_once_and_ignores_the_selection) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    // The leading dot marks a one-off line and is removed before the rest is shown and run. No
    // confirmation is asked, so x goes straight to the closing, and two selected entries still
    // give one command.
    run('.', ".dir /w\rx");
    EXPECT_OUTPUT(selected_line({"READ    .ME ", "GAME    .EXE"}) + WHITE + "dir /w" + END + CYAN_REVERSE + closing());
    EXPECT_EQ(machine().commands, std::vector<std::string>{"dir /w"});
    // Shown in white on its own line, and the command's output in cyan
    // reverse video.
    ASSERT_EQ(machine().output_at_command.size(), 1u);
    const std::string before = machine().output.substr(0, machine().output_at_command[0]);
    const std::string tail = WHITE + "dir /w" + END + CYAN_REVERSE;
    EXPECT_EQ(before.substr(before.size() - tail.size()), tail);
    EXPECT_EQ(machine().input_pos, machine().input.size());
}

TEST_F(batch, failed_dot_line_tells_it_after_an_empty_line) {
    // Any nonzero result counts as a failure. Two line ends come before the red text here, whereas
    // a failed command in a batch over entries is followed by the red text at once.
    machine().on_command = [](const std::string&) -> uint16_t { return 1; };
    run('.', ".dir\rx");
    EXPECT_OUTPUT(selected_line({}) + WHITE + "dir" + END + CYAN_REVERSE + END + END + RED +
                  support::dialogue::FAILURE_TEXT + END + closing());
}

TEST_F(batch, dot_line_without_interpreter_tells_both_lines) {
    // A missing interpreter adds its own line after the general failure text, so the user can tell
    // it from a command that ran and failed.
    machine().interpreter_missing = true;
    run('.', ".ver\rx");
    EXPECT_OUTPUT(selected_line({}) + WHITE + "ver" + END + CYAN_REVERSE + END + END + RED +
                  support::dialogue::FAILURE_TEXT + END + NO_INTERPRETER + END + closing());
}

TEST_F(batch, no_selection_still_prompts_runs_nothing_and_closes) {
    files.add("READ    .ME ", false, 0x00, "READ.ME");
    // The parameter is read before the entries are looked at, so "B:" is consumed although no line
    // is composed.
    run('c', "B:\rx");
    EXPECT_OUTPUT(selected_line({}) + parameter_after("copy ") + closing());
    EXPECT_TRUE(machine().commands.empty());
    EXPECT_EQ(machine().input_pos, machine().input.size());
}

TEST_F(batch, empty_listing_still_prompts_and_closes) {
    // last_index() is -1 for an empty table, so the batch must handle an upper bound below the
    // first index without touching a record.
    run('d', "\rx");
    EXPECT_OUTPUT(selected_line({}) + parameter_after("del  ") + closing());
    EXPECT_TRUE(machine().commands.empty());
}

// Esc, and "n" in either case, skip only that entry; the next is asked.
class batch_skip : public batch, public ::testing::WithParamInterface<char> {};

TEST_P(batch_skip, skips_only_that_entry) {
    const char skip = GetParam();
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    files.add("NOTE    .TXT", true, 0x00, "NOTE.TXT");
    // An empty parameter, then the skip key for READ.ME, y for each of the other two, and x for
    // the closing. Had the skip ended the batch, the two y's would not be answered as expected
    // below.
    run('d', std::string("\r") + skip + "yyx");
    EXPECT_OUTPUT(selected_line({"READ    .ME ", "GAME    .EXE", "NOTE    .TXT"}) + echoed_word("del  ") +
                  PARAMETER_PROMPT + shown_and_asked("del    READ.ME  ", skip) +
                  shown_and_asked("del    GAME.EXE  ", 'y') + shown_and_asked("del    NOTE.TXT  ", 'y') + closing());
    EXPECT_EQ(machine().commands, (std::vector<std::string>{"del    GAME.EXE  ", "del    NOTE.TXT  "}));
}

// googletest accepts only letters, digits and underscores in a parameter name, so the Esc
// character has to be spelled out.
INSTANTIATE_TEST_SUITE_P(answers, batch_skip, ::testing::Values('\x1b', 'n', 'N'), [](const auto& info) {
    return info.param == '\x1b' ? std::string("escape") : std::string(1, info.param);
});

// "n" skips for every kind of batch: no attribute set, no update copied.
TEST_F(batch, no_skips_attributes_and_updates_too) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    // With B: present, an update would really issue a copy if N did not skip it, so the empty
    // command list below proves something.
    machine().directories["B:\\"];
    run('a', "11nx");
    run('u', "B:\rNx");
    EXPECT_TRUE(machine().set_attribute_calls.empty());
    EXPECT_TRUE(machine().commands.empty());
}

// A cursor key arrives as two codes, 0 and its scan code; it is one key
// press and answers one question. The scripted echo shows the 0 only.
TEST_F(batch, a_cursor_key_answers_one_question_and_the_closing_once) {
    files.add("A1      .TXT", true, 0x00, "A1.TXT");
    files.add("A2      .TXT", true, 0x00, "A2.TXT");
    files.add("A3      .TXT", true, 0x00, "A3.TXT");
    // The length is given because the string starts with a zero byte; built from the pointer alone
    // it would be empty.
    const std::string right("\0M", 2);
    // Right answers for A1, Esc for A2, y for A3, and the second Right answers the closing. A
    // cursor key is not one of the skip keys, so it confirms: A1 is run along with A3.
    run('d', "\r" + right +
                 "\x1b"
                 "y" +
                 right);
    EXPECT_OUTPUT(selected_line({"A1      .TXT", "A2      .TXT", "A3      .TXT"}) + echoed_word("del  ") +
                  "Paramater ==>" + shown_and_asked("del    A1.TXT  ", '\0') +
                  shown_and_asked("del    A2.TXT  ", '\x1b') + shown_and_asked("del    A3.TXT  ", 'y') + closing());
    EXPECT_EQ(machine().commands, (std::vector<std::string>{"del    A1.TXT  ", "del    A3.TXT  "}));
    EXPECT_EQ(machine().input_pos, machine().input.size());
}

struct no_confirm_case {
    const char* label;
    // One key for each question asked, ending with the g that stops the asking. The test indexes
    // this string until it meets that g, so a case without one would read past its end.
    const char* answers;
};

class batch_no_confirm : public batch, public ::testing::WithParamInterface<no_confirm_case> {};

TEST_P(batch_no_confirm, stops_asking_but_still_shows_the_lines) {
    files.add("A       .BAT", true, 0x00, "A.BAT");
    files.add("B       .BAT", true, 0x00, "B.BAT");
    files.add("C       .BAT", true, 0x00, "C.BAT");
    const std::string answers = GetParam().answers;
    run('g', "-v\r" + answers + "x");
    std::string expected = selected_line({"A       .BAT", "B       .BAT", "C       .BAT"}) + echoed_word(" ") +
                           PARAMETER_PROMPT;
    // The first answer is asked; from the "g" on, nothing more is asked.
    const char* names[] = {"A.BAT", "B.BAT", "C.BAT"};
    size_t asked = 0;
    bool quiet = false;
    // Rebuilds the expected screen by the batch's own rule. For "yg", A.BAT is asked and gets y,
    // B.BAT is asked and gets g, and C.BAT is just shown. The three commands are run in every
    // case.
    for (const char* name : names) {
        const std::string line = std::string("   ") + name + "  -v";
        if (quiet) {
            expected += shown_only(line);
        } else {
            const char answer = answers[asked++];
            expected += shown_and_asked(line, answer);
            quiet = answer == 'g' || answer == 'G';
        }
    }
    EXPECT_OUTPUT(expected + closing());
    EXPECT_EQ(machine().commands, (std::vector<std::string>{"   A.BAT  -v", "   B.BAT  -v", "   C.BAT  -v"}));
    EXPECT_EQ(machine().input_pos, machine().input.size());
}

INSTANTIATE_TEST_SUITE_P(answers, batch_no_confirm,
                         ::testing::Values(no_confirm_case{"lower_g_first", "g"}, no_confirm_case{"upper_g_first", "G"},
                                           no_confirm_case{"g_at_the_second", "yg"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(batch, no_confirm_lasts_for_one_batch_only) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    run('t', "\rgx");
    machine().output.clear();
    // Had the first batch's g lasted, no question would be asked here and y would be taken by the
    // closing, leaving x unread.
    run('t', "\ryx");
    EXPECT_OUTPUT(selected_line({"READ    .ME "}) + parameter_after("type ") +
                  shown_and_asked("type   READ.ME  ", 'y') + closing());
}

TEST_F(batch, each_batch_starts_with_cleared_buffers) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    // A long parameter first and an empty one second: anything left of the first would show up
    // after "READ.ME  " in the del line.
    run('c', "A-LONG-TARGET-PATH\ryx");
    machine().output.clear();
    machine().commands.clear();
    run('d', "\ryx");
    EXPECT_EQ(machine().commands, std::vector<std::string>{"del    READ.ME  "});
}

TEST_F(batch, update_with_empty_parameter_shows_and_asks_but_copies_nothing) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    run('u', "\ryyx");
    EXPECT_OUTPUT(selected_line({"READ    .ME ", "GAME    .EXE"}) + parameter_after("update") +
                  shown_and_asked("update  READ.ME  ", 'y') + shown_and_asked("update  GAME.EXE  ", 'y') + closing());
    EXPECT_TRUE(machine().commands.empty());
    // The update stops before it searches for anything, so an empty target is never taken as the
    // current directory.
    EXPECT_TRUE(machine().find_patterns.empty());
}

struct update_target_case {
    const char* label;
    const char* target;
    const char* first_line;
    // The second line may differ from the first: the first is shown before the target is extended,
    // the later one after it.
    const char* second_line;
    const char* first_copy;
    const char* second_copy;
};

class batch_update_target : public batch, public ::testing::WithParamInterface<update_target_case> {};

TEST_P(batch_update_target, later_lines_show_the_extended_target) {
    const update_target_case& c = GetParam();
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    machine().directories["B:\\"];
    machine().directories["B:\\SAVE"];
    // g at the first entry confirms it and lets the second be shown without a question.
    run('u', std::string(c.target) + "\rgx");
    const std::string& out = machine().output;
    // The END in the searched text matters: without it, a line with the plain target would also
    // match inside one with a backslash added.
    const size_t first = out.find(WHITE + c.first_line + END);
    const size_t second = out.find(WHITE + c.second_line + END);
    // Both finds are checked before the order is, because npos is the largest size_t and a missing
    // second line would pass the comparison.
    EXPECT_NE(first, std::string::npos) << scripted::visible(out);
    EXPECT_NE(second, std::string::npos) << scripted::visible(out);
    EXPECT_LT(first, second);
    EXPECT_EQ(machine().commands, (std::vector<std::string>{c.first_copy, c.second_copy}));
}

// "B:" can take a file name directly, so it stays as typed. "B:\SAVE" needs a separator, which the
// first copy adds and the target then keeps: the second line shows "B:\SAVE\", and no second
// backslash is added.
INSTANTIATE_TEST_SUITE_P(
    targets, batch_update_target,
    ::testing::Values(update_target_case{"drive", "B:", "update  READ.ME  B:", "update  GAME.EXE  B:",
                                         "copy READ.ME  B:READ.ME", "copy GAME.EXE  B:GAME.EXE"},
                      update_target_case{"directory", "B:\\SAVE", "update  READ.ME  B:\\SAVE",
                                         "update  GAME.EXE  B:\\SAVE\\", "copy READ.ME  B:\\SAVE\\READ.ME",
                                         "copy GAME.EXE  B:\\SAVE\\GAME.EXE"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(batch, update_batch_byte_for_byte) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    machine().directories["B:\\"];
    run('u', "B:\ryx");
    // B: exists but holds no READ.ME, so the update reports it as absent and copies. The copy
    // command is shown before it runs and names the file in the target too, not just the target
    // path.
    EXPECT_OUTPUT(selected_line({"READ    .ME "}) + parameter_after("update") +
                  shown_and_asked("update  READ.ME  B:", 'y') + "File NOT exist in the TARGET PATH" + END +
                  WHITE_REVERSE + "Copy it!" + END + END + WHITE + "copy READ.ME  B:READ.ME" + END + END + END +
                  closing());
}

TEST_F(batch, failed_command_tells_it_alone_and_the_batch_goes_on) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    // The comparison turns into 1 for the line with READ and 0 for the other, so the first command
    // fails and the second succeeds. The g given at the first entry must outlast that failure.
    machine().on_command = [](const std::string& text) -> uint16_t { return text.find("READ") != std::string::npos; };
    run('c', "B:\rgx");
    EXPECT_OUTPUT(selected_line({"READ    .ME ", "GAME    .EXE"}) + parameter_after("copy ") +
                  shown_and_asked("copy   READ.ME  B:", 'g') + RED + support::dialogue::FAILURE_TEXT + END +
                  shown_only("copy   GAME.EXE  B:") + closing());
    EXPECT_EQ(machine().commands.size(), 2u);
}

TEST_F(batch, missing_interpreter_tells_both_lines_for_each_entry) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    machine().interpreter_missing = true;
    run('t', "\ryyx");
    // The reason is told again for every entry, as each one is a separate attempt to start the
    // interpreter.
    const std::string failure = RED + support::dialogue::FAILURE_TEXT + END + NO_INTERPRETER + END;
    EXPECT_OUTPUT(selected_line({"READ    .ME ", "GAME    .EXE"}) + parameter_after("type ") +
                  shown_and_asked("type   READ.ME  ", 'y') + failure + shown_and_asked("type   GAME.EXE  ", 'y') +
                  failure + closing());
}

// A command that could not be started says why, in DOS's words, after the
// failure line; the batch goes on.
TEST_F(batch, a_command_that_cannot_start_says_why) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    machine().run_error = DOS_TOO_MANY_OPEN_FILES;
    run('t', "\ryyx");
    const std::string failure = RED + support::dialogue::FAILURE_TEXT + END + "Too many open files" + END;
    EXPECT_OUTPUT(selected_line({"READ    .ME ", "GAME    .EXE"}) + parameter_after("type ") +
                  shown_and_asked("type   READ.ME  ", 'y') + failure + shown_and_asked("type   GAME.EXE  ", 'y') +
                  failure + closing());
    // An attempt is recorded even though the command did not start, which shows that the second
    // entry was tried after the first error.
    EXPECT_EQ(machine().commands.size(), 2u);
}

// Lines longer than the interpreter takes are refused by run_command and
// told as incomplete; neither the shown nor the attempted text is cut.
TEST_F(batch, composed_line_over_123_characters_is_refused_whole) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    const std::string target = "B:\\" + std::string(117, 'D');
    const std::string line = "copy   READ.ME  " + target;
    // "copy   READ.ME  " is 16 characters and the target 3 + 117 = 120, which makes 136 and so
    // exceeds the limit of 123. The check keeps the test meaningful if the text is edited.
    ASSERT_EQ(line.size(), 136u);
    run('c', target + "\ryx");
    EXPECT_OUTPUT(selected_line({"READ    .ME "}) + parameter_after("copy ") + shown_and_asked(line, 'y') + RED +
                  support::dialogue::FAILURE_TEXT + END + closing());
    EXPECT_EQ(machine().commands, std::vector<std::string>{line});
}

TEST_F(batch, longest_typed_lines_are_held_whole) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    const std::string word = std::string(255, 'W');
    const std::string parameter = std::string(255, 'P');
    // Without a leading dot the first line is a command word, used for each selected entry. Word
    // and parameter are 255 characters each, and with the name and blanks between them the line
    // reaches 255 + 11 + 255 = 521.
    run('.', word + "\r" + parameter + "\ryx");
    const std::string line = word + "  READ.ME  " + parameter;
    EXPECT_OUTPUT(selected_line({"READ    .ME "}) + PARAMETER_PROMPT + shown_and_asked(line, 'y') + RED +
                  support::dialogue::FAILURE_TEXT + END + closing());
    EXPECT_EQ(machine().commands, std::vector<std::string>{line});
}

TEST_F(batch, long_dot_line_is_refused_whole) {
    // 205 characters once the dot is gone, so the one-off line meets the same length limit as the
    // composed ones.
    const std::string text = "echo " + std::string(200, 'e');
    run('.', "." + text + "\rx");
    EXPECT_EQ(machine().commands, std::vector<std::string>{text});
    EXPECT_OUTPUT(selected_line({}) + WHITE + text + END + CYAN_REVERSE + END + END + RED +
                  support::dialogue::FAILURE_TEXT + END + closing());
}

TEST_F(batch, longest_update_target_is_extended_whole) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    files.add("GAME    .EXE", true, 0x00, "GAME.EXE");
    const std::string target = "B:" + std::string(253, 'T');
    // The added backslash takes the target to 256 characters, one more than can be typed, so
    // whatever holds it needs room beyond the longest input line.
    ASSERT_EQ(target.size(), 255u);
    run('u', target + "\rgx");
    EXPECT_EQ(machine().commands, (std::vector<std::string>{"copy READ.ME  " + target + "\\READ.ME",
                                                            "copy GAME.EXE  " + target + "\\GAME.EXE"}));
    EXPECT_NE(machine().output.find(WHITE + "update  GAME.EXE  " + target + "\\" + END), std::string::npos);
    // The copy lines are far over the interpreter's limit and are refused. An update reports this
    // with a bell before the failure text.
    EXPECT_NE(machine().output.find("\a" + support::dialogue::FAILURE_TEXT + END), std::string::npos);
}

TEST_F(batch, end_of_input_at_the_parameter_leaves_it_empty) {
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    machine().input = "";
    // The word is fixed for "c": the parameter read meets the end, the
    // batch composes with an empty parameter, and the confirmation key then
    // ends the program as the quit key does.
    EXPECT_THROW(run_on_selection(files.data(), files.last_index(), 'c', "*.*"), scripted::exit_called);
    const std::string expected = selected_line({"READ    .ME "}) + parameter_after("copy ") + WHITE +
                                 "copy   READ.ME  " + END;
    // Just the start is compared: the line must have been shown before the key was awaited. The
    // program then ends without running the command.
    EXPECT_EQ(scripted::visible(machine().output.substr(0, expected.size())), scripted::visible(expected));
    EXPECT_TRUE(machine().commands.empty());
}

TEST_F(batch, monochrome_uses_the_plain_and_reverse_forms) {
    // With color_mode 0, cyan, white and red give way to one plain form, and reverse video has a
    // single form too. The sequences are spelled out below because the shared constants hold the
    // colour forms.
    color_mode = 0;
    files.add("READ    .ME ", true, 0x00, "READ.ME");
    run('c', "B:\ryx");
    const std::string plain = "\x1b[0;0m";
    const std::string reverse = "\x1b[7;7m";
    EXPECT_OUTPUT(plain + SELECTED_TEXT + plain + "READ    .ME |   " + END + plain + COMMAND_PROMPT + plain + "copy " +
                  END + PARAMETER_PROMPT + plain + "copy   READ.ME  B:" + END + plain + END + CONFIRM_TEXT + "y" + END +
                  END + reverse + END + CLOSING_TEXT + plain + END + END);
}

}  // namespace

// FAT allows 'A B.TXT'; no command line can name it, and dropping the blank
// would name AB.TXT. Every kind of batch leaves it out and says so.
TEST_F(batch, a_name_with_a_blank_inside_is_left_out) {
    // The first character is the command key; the rest is typed up to where a confirmation would
    // come, so "a11" is the attribute change with both bits answered 1.
    for (const char* keys : {"d\r", "c\rB:\r", "t\r", "u\rB:\r", "a11"}) {
        SCOPED_TRACE(keys);
        // The loop runs inside one fixture, so each round needs its own reset and its own listing;
        // records added to the shared one would pile up.
        scripted::reset();
        listing named;
        named.add("A B     .TXT", true, 0x00, "A B.TXT");
        // AB.TXT is on the disk but not selected, so a command that dropped the blank would hit a
        // real file the user did not choose.
        named.add("AB      .TXT", false, 0x00, "AB.TXT");
        machine().directories["B:\\"];
        machine().input = std::string(keys + 1) + "yx";
        machine().input_pos = 0;
        run_on_selection(named.data(), named.last_index(), keys[0], "*.*");
        const std::string& out = machine().output;
        EXPECT_NE(out.find(RED + support::dialogue::FAILURE_TEXT), std::string::npos) << scripted::visible(out);
        // The entry is refused before the question, so y is not used as a confirmation and goes to
        // the closing instead.
        EXPECT_EQ(out.find(CONFIRM_TEXT), std::string::npos) << scripted::visible(out);
        EXPECT_EQ(out.find("AB.TXT"), std::string::npos) << scripted::visible(out);
        EXPECT_TRUE(machine().commands.empty());
        EXPECT_TRUE(machine().set_attribute_calls.empty());
    }
}
