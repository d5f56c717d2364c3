/*
 * Cuts a command line into ever smaller parts. split_pipeline divides it at the pipe signs outside
 * quotes and gives each piece to split_stage, which moves the redirections out of the text.
 * split_command parts a text into its command word and the tail, and split_args or
 * split_program_args breaks a tail into arguments. Quotes stay in the stage text and the tail,
 * because each later step needs them to know which signs are protected; the argument splitters
 * drop them. An unclosed quote protects everything up to the end.
 */
#include "tovacmd/command_line.h"

#include <cctype>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads a redirection's name: blanks first, then up to a blank or another
// redirection or pipe sign; quotes keep a stretch together.
std::string take_redirect_name(std::string_view text, size_t* at) {
    size_t i = *at;
    while (i < text.size() && is_blank(text[i])) {
        ++i;
    }
    std::string name;
    bool quoted = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (is_blank(c) || c == '<' || c == '>' || c == '|')) {
            break;
        }
        name += c;
    }
    *at = i;
    return name;
}

// For "sort <in.txt >>out.txt" the input is in.txt, the output out.txt with append set, and the
// text keeps "sort" and its blanks.
line_error split_stage(std::string_view text, stage* out) {
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        }
        if (quoted || (c != '<' && c != '>')) {
            out->text += c;
            ++i;
            continue;
        }
        const bool is_output = c == '>';
        ++i;
        bool append = false;
        if (is_output && i < text.size() && text[i] == '>') {
            append = true;
            ++i;
        }
        std::string name = take_redirect_name(text, &i);
        // The name is empty at the end of the text, before another redirection sign, or when it is
        // just a pair of quotes.
        if (name.empty()) {
            return is_output ? line_error::missing_output_name : line_error::missing_input_name;
        }
        if (is_output) {
            // A later redirection replaces an earlier one of its kind, and append goes with it:
            // ">>A >B" leaves B without append.
            out->output = std::move(name);
            out->append = append;
        } else {
            out->input = std::move(name);
        }
    }
    size_t first = 0;
    while (first < out->text.size() && is_blank(out->text[first])) {
        ++first;
    }
    // The redirections are already stored when this is returned, and split_pipeline uses them to
    // tell a blank line from a lone redirection.
    if (first == out->text.size()) {
        return line_error::empty_stage;
    }
    return line_error::none;
}

// A slash or a quote also ends the command word but stays in the tail, so "DIR/W" gives "DIR" and
// "/W".
bool is_word_end(char c) { return is_delimiter(c) || c == '/' || c == '"'; }

}  // namespace

bool is_delimiter(char c) { return is_blank(c) || c == ',' || c == ';' || c == '='; }

line_error split_pipeline(std::string_view line, std::vector<stage>* stages) {
    stages->clear();
    std::vector<std::string_view> pieces;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '|' && !quoted) {
            pieces.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    // The piece after the last pipe sign is added even when it is empty, so "A|" has two pieces
    // and fails as an empty stage.
    pieces.push_back(line.substr(start));
    for (std::string_view piece : pieces) {
        stage one;
        const line_error error = split_stage(piece, &one);
        if (error == line_error::empty_stage && pieces.size() == 1 && one.input.empty() && one.output.empty()) {
            return line_error::none;  // a blank line is no command at all
        }
        if (error != line_error::none) {
            // Stages already split are dropped, so an error never leaves part of a pipeline
            // behind.
            stages->clear();
            return error;
        }
        stages->push_back(std::move(one));
    }
    return line_error::none;
}

command_word split_command(std::string_view text, bool (*is_internal)(std::string_view word)) {
    size_t i = 0;
    while (i < text.size() && is_delimiter(text[i])) {
        ++i;
    }
    size_t end = i;
    while (end < text.size() && !is_word_end(text[end])) {
        ++end;
    }
    // An internal command glued to a path or a dot: the letters in front.
    size_t letters = i;
    while (letters < end && std::isalpha(static_cast<unsigned char>(text[letters]))) {
        ++letters;
    }
    // "CD\SUB" gives "CD" and "\SUB", and "ECHO." gives "ECHO" and ".". When is_internal does not
    // know the letters, as with a program typed as "TOOL.EXE", the word stays whole.
    if (letters > i && letters < end && (text[letters] == '.' || text[letters] == '\\') &&
        is_internal(text.substr(i, letters - i))) {
        end = letters;
    }
    return {std::string(text.substr(i, end - i)), std::string(text.substr(end))};
}

command_args split_args(std::string_view tail) {
    command_args args;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    bool in_switch = false;
    auto finish = [&]() {
        // Tests the flag rather than the text, so an empty pair of quotes still counts as a word.
        if (in_word) {
            if (in_switch) {
                args.switches.push_back(word);
            } else {
                args.words.push_back(word);
            }
        }
        word.clear();
        in_word = false;
        in_switch = false;
    };
    for (char c : tail) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
            continue;
        }
        if (!quoted && is_delimiter(c)) {
            finish();
            continue;
        }
        // A slash needs no blank before it: "A/W/P" gives the word A and the switches /W and /P.
        // Inside quotes it is an ordinary character.
        if (!quoted && c == '/') {
            finish();
            in_switch = true;
            in_word = true;
            word.assign(1, '/');
            continue;
        }
        in_word = true;
        // Switches are raised to upper case because the commands compare them with names such as
        // "/W"; words keep their case.
        word += in_switch ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    // The last word has no delimiter after it and would be lost without this call.
    finish();
    return args;
}

// Unlike split_args, only blanks separate here: commas, semicolons, equal signs and slashes stay
// in the argument, in the case typed, and switches are not set apart.
std::vector<std::string> split_program_args(std::string_view tail) {
    std::vector<std::string> args;
    std::string arg;
    bool in_arg = false;
    bool quoted = false;
    for (char c : tail) {
        if (c == '"') {
            quoted = !quoted;
            in_arg = true;
        } else if (!quoted && is_blank(c)) {
            if (in_arg) {
                args.push_back(arg);
            }
            arg.clear();
            in_arg = false;
        } else {
            arg += c;
            in_arg = true;
        }
    }
    if (in_arg) {
        args.push_back(arg);
    }
    return args;
}
