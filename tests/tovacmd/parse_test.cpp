// The interpreter's text pieces on their own: how a command line is taken
// apart, and the names DOS forms from templates and typed names. They live
// in the tovacmd executable, so their sources are compiled in here.
#include <gtest/gtest.h>

#include "host/paths.h"
#include "naming/matching.h"
#include "naming/names.h"
#include "tovacmd/command_line.cpp"
#include "tovacmd/dos_text.cpp"

namespace {

bool internal_for_test(std::string_view word) {
    const std::string upper = host_fs::upper_text(word);
    return upper == "CD" || upper == "ECHO" || upper == "DIR" || upper == "COPY";
}

TEST(split_pipeline, stages_with_redirections_taken_out) {
    std::vector<stage> stages;
    ASSERT_EQ(split_pipeline("type a.txt>out.txt | sort <in.txt >> log", &stages), line_error::none);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].text, "type a.txt ");
    EXPECT_EQ(stages[0].output, "out.txt");
    EXPECT_FALSE(stages[0].append);
    EXPECT_EQ(stages[0].input, "");
    EXPECT_EQ(stages[1].text, " sort  ");
    EXPECT_EQ(stages[1].input, "in.txt");
    EXPECT_EQ(stages[1].output, "log");
    EXPECT_TRUE(stages[1].append);
}

TEST(split_pipeline, quotes_keep_signs_literal_and_a_later_redirection_wins) {
    std::vector<stage> stages;
    ASSERT_EQ(split_pipeline("echo \"a|b>c\" > one > two", &stages), line_error::none);
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].text, "echo \"a|b>c\"  ");
    EXPECT_EQ(stages[0].output, "two");
}

TEST(split_pipeline, blank_line_is_no_command_and_broken_lines_are_errors) {
    std::vector<stage> stages;
    EXPECT_EQ(split_pipeline("   ", &stages), line_error::none);
    EXPECT_TRUE(stages.empty());
    EXPECT_EQ(split_pipeline("dir >", &stages), line_error::missing_output_name);
    EXPECT_EQ(split_pipeline("sort < ", &stages), line_error::missing_input_name);
    EXPECT_EQ(split_pipeline("dir | ", &stages), line_error::empty_stage);
    EXPECT_EQ(split_pipeline("| sort", &stages), line_error::empty_stage);
    EXPECT_TRUE(stages.empty());
}

struct word_case {
    const char* text;
    const char* word;
    const char* tail;
};

TEST(split_command, word_ends_where_dos_ends_it) {
    const word_case cases[] = {
        {"copy   READ.ME  B:", "copy", "   READ.ME  B:"},
        {"   READ.ME  /x", "READ.ME", "  /x"},
        {"dir/w", "dir", "/w"},
        {"cd..", "cd", ".."},
        {"cd\\sub", "cd", "\\sub"},
        {"echo.", "echo", "."},
        {"echo,hi", "echo", ",hi"},
        {"run.bat x", "run.bat", " x"},
        {"sub\\prog.exe a", "sub\\prog.exe", " a"},
        {"b:", "b:", ""},
        {"", "", ""},
    };
    for (const word_case& c : cases) {
        const command_word got = split_command(c.text, internal_for_test);
        EXPECT_EQ(got.word, c.word) << c.text;
        EXPECT_EQ(got.tail, c.tail) << c.text;
    }
}

TEST(split_args, delimiters_switches_and_quotes) {
    const command_args args = split_args(" a.txt,b.txt;c=d  *.*/w \"x y\" /p");
    EXPECT_EQ(args.words, (std::vector<std::string>{"a.txt", "b.txt", "c", "d", "*.*", "x y"}));
    EXPECT_EQ(args.switches, (std::vector<std::string>{"/W", "/P"}));
    EXPECT_TRUE(split_args("   ").words.empty());
}

TEST(split_program_args, blanks_split_and_quotes_hold_together) {
    EXPECT_EQ(split_program_args("  a \"b c\"  d\"e f\"g ;x $(y) \"\""),
              (std::vector<std::string>{"a", "b c", "de fg", ";x", "$(y)", ""}));
    EXPECT_TRUE(split_program_args(" \t ").empty());
}

TEST(split_at, pieces_between_separators_without_empty_ones) {
    constexpr host::empty_pieces dropped = host::empty_pieces::dropped;
    EXPECT_EQ(host::split_at("a.txt+b.txt++c", '+', dropped), (std::vector<std::string>{"a.txt", "b.txt", "c"}));
    EXPECT_EQ(host::split_at(":/usr/bin::/bin:", ':', dropped), (std::vector<std::string>{"/usr/bin", "/bin"}));
    EXPECT_TRUE(host::split_at("", ':', dropped).empty());
    EXPECT_TRUE(host::split_at("+", '+', dropped).empty());
}

struct template_case {
    const char* source;
    const char* pattern;
    const char* result;
};

TEST(name_from_template, question_marks_take_the_source_characters) {
    const template_case cases[] = {
        {"README.TXT", "*.BAK", "README.BAK"},
        {"README.TXT", "*.*", "README.TXT"},
        {"A.TXT", "?X*.*", "AX.TXT"},
        {"LETTER.DOC", "??????99.*", "LETTER99.DOC"},
        {"README.TXT", "NEW.TXT", "NEW.TXT"},
        {"README.TXT", "verylongname.text", "VERYLONG.TEX"},
        {"README.TXT", "*", "README"},
        {"READ.ME", "*.?", "READ.M"},
        {"README.TXT", "*.|", ""},
    };
    for (const template_case& c : cases) {
        EXPECT_EQ(name_from_template(c.source, c.pattern), c.result) << c.source << " " << c.pattern;
    }
}

TEST(name_for_new_entry, typed_names_become_8_3_or_nothing) {
    const template_case cases[] = {
        {"readme.txt", "", "README.TXT"},
        {"LongFileName.text", "", "LONGFILE.TEX"},
        {"name.", "", "NAME"},
        {"a.b.c", "", ""},
        {".txt", "", ""},
        {"*.txt", "", ""},
        {"..", "", ""},
        {"a b.txt", "", ""},
        {"", "", ""},
    };
    for (const template_case& c : cases) {
        EXPECT_EQ(name_for_new_entry(c.source), c.result) << c.source;
    }
}

TEST(matches_every_name, only_patterns_that_fill_both_fields) {
    EXPECT_TRUE(host_fs::matches_every_name("*.*"));
    EXPECT_TRUE(host_fs::matches_every_name("????????.???"));
    EXPECT_TRUE(host_fs::matches_every_name("*.???"));
    EXPECT_FALSE(host_fs::matches_every_name("*"));
    EXPECT_FALSE(host_fs::matches_every_name("*.TXT"));
    EXPECT_FALSE(host_fs::matches_every_name("A*.*"));
    EXPECT_FALSE(host_fs::matches_every_name("???????.???"));
}

}  // namespace
