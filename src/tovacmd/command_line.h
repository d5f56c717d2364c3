// How the interpreter reads a command line, as COMMAND does: pipes first,
// then each stage's redirections, then the command word and its tail, and
// the tail taken apart for an internal command or for a host program.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// One stage of a pipeline with its redirections taken out of the text.
struct stage {
    std::string text;
    std::string input;    // after "<", "" for none
    std::string output;   // after ">" or ">>", "" for none
    bool append = false;  // ">>"
};

enum class line_error { none, missing_input_name, missing_output_name, empty_stage };

// Splits at "|" and takes out "<", ">" and ">>" with their names; a later
// redirection of the same stream wins. Double-quoted stretches are kept.
line_error split_pipeline(std::string_view line, std::vector<stage>* stages);

struct command_word {
    std::string word;  // "" for an empty command
    std::string tail;  // everything after the word, as typed
};

// The word ends at a delimiter, a switch or a quote; "cd..", "cd\" and
// "echo." name the internal command in front of the "." or "\".
command_word split_command(std::string_view text, bool (*is_internal)(std::string_view word));

// An internal command's parameters: words split at blanks, tabs, ",", ";"
// and "=", quotes removed; switches ("/W", upper case) apart, wherever
// they stand, also when glued to a word ("*.*/w").
struct command_args {
    std::vector<std::string> words;
    std::vector<std::string> switches;
};
command_args split_args(std::string_view tail);

// A host program's arguments, as a DOS program's start-up splits its tail:
// at blanks and tabs, double-quoted stretches kept whole.
std::vector<std::string> split_program_args(std::string_view tail);

// Whether the character ends a word in an internal command's tail.
bool is_delimiter(char c);
