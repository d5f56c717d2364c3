// A pattern with a drive or folder part lists another folder than the
// current one: every command of a batch, and Enter on a listed directory,
// must name the entry through that part, so that it reaches the file that
// was listed and never one of the same name in the current folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/browse.h"
#include "commands/batch.h"
#include "commands/names.h"
#include "core/browser_fixture.h"
#include "core/commands_fixture.h"
#include "startup/settings.h"

using namespace commands_test;

namespace {

// The current folder C:\WORK\SUB and its parent both hold an X.TXT, and so
// do the root of B: and C:\WORK\SUB\DEEP.
void two_folders_of_one_name() {
    scripted::machine& m = machine();
    m.current_dir[2] = "WORK\\SUB";
    for (const char* dir : {"C:\\WORK", "C:\\WORK\\SUB", "B:\\", "C:\\WORK\\SUB\\DEEP"}) {
        scripted::file f;
        f.name = "X.TXT";
        m.directories[dir].push_back(f);
    }
}

struct listed_case {
    const char* label;
    const char* pattern;
    char key;
    const char* input;  // everything typed before the confirmation
    const char* head;   // what the batch writes after the command prompt
    const char* line;   // the composed line, shown and (but for "a" and "u") run
};

class listed_batch : public ::testing::TestWithParam<listed_case> {
protected:
    void SetUp() override {
        scripted::reset();
        two_folders_of_one_name();
    }
    listing files;
};

const std::string HEAD_COPY = parameter_after("copy ");
const std::string HEAD_DEL = parameter_after("del  ");
const std::string HEAD_TYPE = parameter_after("type ");
const std::string HEAD_GO = parameter_after(" ");
const std::string HEAD_ATRB = echoed_word("atrb ") + bit_prompts('1', '1');
const std::string HEAD_WORD = PARAMETER_PROMPT;

TEST_P(listed_batch, names_the_entry_with_the_patterns_drive_and_folder) {
    const listed_case& c = GetParam();
    files.add("X       .TXT", true);
    machine().input = std::string(c.input) + "y" + "x";
    run_on_selection(files.data(), files.last_index(), c.key, c.pattern);
    EXPECT_OUTPUT(selected_line({"X       .TXT"}) + c.head + shown_and_asked(c.line, 'y') + closing());
    if (c.key == 'a') {
        EXPECT_TRUE(machine().commands.empty());
    } else {
        EXPECT_EQ(machine().commands, std::vector<std::string>{c.line});
    }
}

INSTANTIATE_TEST_SUITE_P(
    patterns, listed_batch,
    ::testing::Values(
        listed_case{"parent_del", "..\\*.TXT", 'd', "\r", HEAD_DEL.c_str(), "del    ..\\X.TXT  "},
        listed_case{"parent_type", "..\\*.TXT", 't', "\r", HEAD_TYPE.c_str(), "type   ..\\X.TXT  "},
        listed_case{"parent_copy", "..\\*.TXT", 'c', "B:\r", HEAD_COPY.c_str(), "copy   ..\\X.TXT  B:"},
        listed_case{"parent_go", "..\\*.TXT", 'g', "/x\r", HEAD_GO.c_str(), "   ..\\X.TXT  /x"},
        listed_case{"parent_atrb", "..\\*.TXT", 'a', "11", HEAD_ATRB.c_str(), "atrb   ..\\X.TXT  "},
        listed_case{"typed_word", "..\\*.TXT", '.', "ren\rY.TXT\r", HEAD_WORD.c_str(), "ren  ..\\X.TXT  Y.TXT"},
        listed_case{"below", "DEEP\\*.*", 'd', "\r", HEAD_DEL.c_str(), "del    DEEP\\X.TXT  "},
        listed_case{"drive", "B:*.*", 'd', "\r", HEAD_DEL.c_str(), "del    B:X.TXT  "},
        listed_case{"drive_root", "B:\\*.*", 'd', "\r", HEAD_DEL.c_str(), "del    B:\\X.TXT  "},
        listed_case{"absolute", "C:\\WORK\\X.*", 't', "\r", HEAD_TYPE.c_str(), "type   C:\\WORK\\X.TXT  "},
        // The interpreter takes "/" for a switch; the services take it for "\".
        listed_case{"forward_slash", "../*.txt", 'd', "\r", HEAD_DEL.c_str(), "del    ..\\X.TXT  "},
        listed_case{"lower_case_kept", "deep\\*.*", 'd', "\r", HEAD_DEL.c_str(), "del    deep\\X.TXT  "}),
    [](const auto& info) { return std::string(info.param.label); });

class listed_update : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        two_folders_of_one_name();
    }
    listing files;
};

// The source is looked up where it was listed, the target under its bare
// name, and the copy takes the listed file.
TEST_F(listed_update, looks_up_and_copies_the_listed_file) {
    // Only the listed file is there: the one of the current folder would
    // otherwise be found first.
    machine().directories["C:\\WORK\\SUB"].clear();
    machine().directories["B:\\"].clear();
    files.add("X       .TXT", true);
    machine().input = "B:\ryx";
    run_on_selection(files.data(), files.last_index(), 'u', "..\\*.TXT");
    EXPECT_EQ(machine().find_patterns, (std::vector<std::string>{"..\\X.TXT", "B:X.TXT"}));
    EXPECT_EQ(machine().commands, std::vector<std::string>{"copy ..\\X.TXT  B:X.TXT"});
    const std::string shown = WHITE + "update  ..\\X.TXT  B:" + END;
    EXPECT_NE(machine().output.find(shown), std::string::npos) << scripted::visible(machine().output);
}

TEST_F(listed_update, target_below_keeps_the_bare_name) {
    machine().directories["C:\\WORK\\SUB\\SAVE"];
    files.add("X       .TXT", true);
    machine().input = "SAVE\ryx";
    run_on_selection(files.data(), files.last_index(), 'u', "B:*.*");
    EXPECT_EQ(machine().find_patterns, (std::vector<std::string>{"B:X.TXT", "SAVE\\X.TXT"}));
    EXPECT_EQ(machine().commands, std::vector<std::string>{"copy B:X.TXT  SAVE\\X.TXT"});
}

TEST_F(listed_update, source_gone_from_the_listed_folder_is_not_taken_from_here) {
    machine().directories["C:\\WORK"].clear();
    files.add("X       .TXT", true);
    machine().input = "B:\ryx";
    run_on_selection(files.data(), files.last_index(), 'u', "..\\*.TXT");
    EXPECT_EQ(machine().find_patterns, std::vector<std::string>{"..\\X.TXT"});
    EXPECT_TRUE(machine().commands.empty());
}

// The attribute change reaches the listed file and leaves the other alone.
TEST(listed_attributes, change_the_listed_file_only) {
    scripted::reset();
    two_folders_of_one_name();
    listing files;
    files.add("X       .TXT", true);
    machine().input = "11yx";
    run_on_selection(files.data(), files.last_index(), 'a', "..\\*.TXT");
    ASSERT_EQ(machine().set_attribute_calls.size(), 1u);
    EXPECT_EQ(machine().set_attribute_calls[0].first, "..\\X.TXT");
    EXPECT_EQ(scripted::find_file("C:\\WORK", "X.TXT")->attr, 0x23);
    EXPECT_EQ(scripted::find_file("C:\\WORK\\SUB", "X.TXT")->attr, 0x20);
}

// The whole program: "w..\*.TXT", select the one file, delete it.
TEST(listed_program, deletes_the_file_it_listed) {
    scripted::reset();
    two_folders_of_one_name();
    machine().directories["C:\\WORK"][0].name = "ONLY.TXT";
    machine().input = "w..\\*.TXT\r\rd\ryxq";
    EXPECT_EQ(scripted::run_program({"tova"}), 1);
    EXPECT_EQ(machine().commands, std::vector<std::string>{"del    ..\\ONLY.TXT  "});
}

// Patterns without a drive or folder part compose the bare name.
TEST(listed_name, without_a_folder_part_is_the_bare_name) {
    char out[LISTED_NAME_CAPACITY];
    for (const char* pattern : {"*.*", "*.TXT", "READ.ME", "", "*.* "}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(folder_part_length(pattern), 0u);
        listed_name(pattern, "READ    .ME ", out);
        EXPECT_STREQ(out, "READ.ME");
    }
    // The longest pattern and the longest name fit.
    listed_name("\\ABCDEFGH\\IJKLMNO\\*", "ABCDEFGH.IJK", out);
    EXPECT_STREQ(out, "\\ABCDEFGH\\IJKLMNO\\ABCDEFGH.IJK");
}

// ---- Enter on a directory listed through a drive or folder ----

class listed_enter : public browser_test::browser_fixture {
protected:
    void SetUp() override {
        browser_fixture::SetUp();
        two_folders_of_one_name();
    }
    void pattern(const char* text) { std::strcpy(pattern_buf, text); }
};

struct enter_case {
    const char* label;
    const char* pattern;
    const char* name12;
    const char* change_dir;  // the path handed to Change Current Directory
    const char* next_pattern;
    uint8_t drive;            // the default drive after it
    const char* current_dir;  // that drive's current directory after it
};

class listed_enter_cases : public listed_enter, public ::testing::WithParamInterface<enter_case> {};

TEST_P(listed_enter_cases, enters_that_folder_and_keeps_the_name_part) {
    const enter_case& c = GetParam();
    machine().directories["C:\\WORK\\OTHER"];
    machine().directories["B:\\SAVE"];
    pattern(c.pattern);
    add(c.name12, 0x10);
    press("\r");
    EXPECT_FALSE(exited);
    EXPECT_EQ(machine().change_dir_calls, std::vector<std::string>{c.change_dir});
    EXPECT_STREQ(pattern_buf, c.next_pattern);
    EXPECT_EQ(machine().default_drive, c.drive);
    EXPECT_EQ(machine().current_dir[c.drive], c.current_dir);
}

INSTANTIATE_TEST_SUITE_P(
    patterns, listed_enter_cases,
    ::testing::Values(enter_case{"parent_sibling", "..\\*.TXT", "OTHER       ", "..\\OTHER", "*.TXT", 2, "WORK\\OTHER"},
                      enter_case{"parent_itself", "..\\*.*", ".           ", "..\\.", "*.*", 2, "WORK"},
                      enter_case{"parent_of_parent", "..\\*.*", "..          ", "..\\..", "*.*", 2, ""},
                      enter_case{"below", "DEEP\\*.*", "..          ", "DEEP\\..", "*.*", 2, "WORK\\SUB"},
                      enter_case{"drive", "B:*.*", "SAVE        ", "B:SAVE", "*.*", 1, "SAVE"},
                      enter_case{"forward_slash", "../*.txt", "OTHER       ", "..\\OTHER", "*.txt", 2, "WORK\\OTHER"}),
    [](const auto& info) { return std::string(info.param.label); });

// A change the system refuses keeps the listing as it was: same pattern,
// same drive.
TEST_F(listed_enter, refused_change_keeps_pattern_and_drive) {
    pattern("B:*.*");
    add("GONE        ", 0x10);
    press("\r");
    EXPECT_EQ(machine().change_dir_calls, std::vector<std::string>{"B:GONE"});
    EXPECT_STREQ(pattern_buf, "B:*.*");
    EXPECT_EQ(machine().default_drive, 2);
    EXPECT_TRUE(machine().set_drive_calls.empty());
}

// A hidden directory has the file form; it is named without its blanks.
TEST_F(listed_enter, hidden_directory_in_the_file_form) {
    machine().directories["C:\\WORK\\SUB.DIR"];
    pattern("..\\*.*");
    add("SUB     .DIR", 0x12);
    press("\r");
    EXPECT_EQ(machine().change_dir_calls, std::vector<std::string>{"..\\SUB.DIR"});
    EXPECT_EQ(machine().current_dir[2], "WORK\\SUB.DIR");
}

}  // namespace
