// The interpreter's command-line reader (tovacmd/command_line.h) on any
// text: pipes, redirections, the command word and both ways of splitting
// a tail. Nothing crashes; each piece keeps the properties its reader
// promises; a line read again from a stage's own text gives the same
// stage; and where the text holds no quotes the result is compared with a
// plain model of the splitting.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "tovacmd/command_line.h"

namespace {

// The names stand in upper case because internal_word folds only the letter it is given; an entry
// in lower case would never match.
const char* const INTERNAL[] = {"COPY",  "DEL", "ERASE", "TYPE", "REN",   "RENAME", "DIR", "MD",
                                "MKDIR", "RD",  "RMDIR", "CD",   "CHDIR", "ECHO",   "CLS", "VER"};

// Goes to split_command as its test for internal commands. Sizes are compared first, which keeps
// word[i] in range and makes "copy" match COPY while "copyx" does not.
bool internal_word(std::string_view word) {
    for (const char* name : INTERNAL) {
        std::string_view n = name;
        if (n.size() != word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size(); ++i) {
            char c = word[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            same = same && c == n[i];
        }
        if (same) return true;
    }
    return false;
}

bool blank(char c) { return c == ' ' || c == '\t'; }
// Wider than blank on purpose: parameters split at these characters, program arguments at blanks
// and tabs alone, so "a,b" is two parameters but one program argument.
bool delimiter(char c) { return blank(c) || c == ',' || c == ';' || c == '='; }

// True for an empty text as well, which the checks on empty stages rely on.
bool all_blank(std::string_view text) {
    for (char c : text) {
        if (!blank(c)) return false;
    }
    return true;
}

// Whether text holds c outside double quotes.
bool holds_unquoted(std::string_view text, char c) {
    // Each quote flips the state, so a quote left open hides everything up to the end of the text.
    bool quoted = false;
    for (char t : text) {
        if (t == '"') quoted = !quoted;
        if (!quoted && t == c) return true;
    }
    return false;
}

std::vector<std::string> split_at(std::string_view text, bool (*is_separator)(char)) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (is_separator(c)) {
            // Runs of separators give no empty pieces: "a  b" gives "a" and "b".
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// A stage without quotes: the redirections and their names taken out.
struct plain_stage {
    std::string text, input, output;
    // Belongs to the output that was kept, the last one in the piece.
    bool append = false;
    bool missing_name = false;
};

// Copies ordinary characters to text and lifts each redirection out with its name. "a <in b>>out"
// gives the text "a  b", both blanks kept, with input "in", output "out" and append set.
plain_stage plain_model(std::string_view piece) {
    plain_stage s;
    size_t i = 0;
    while (i < piece.size()) {
        const char c = piece[i];
        if (c != '<' && c != '>') {
            s.text += c;
            ++i;
            continue;
        }
        bool append = false;
        ++i;
        // Only > can be doubled. In "<<x" the second < ends the first one's name before it starts,
        // so the name counts as missing.
        if (c == '>' && i < piece.size() && piece[i] == '>') {
            append = true;
            ++i;
        }
        while (i < piece.size() && blank(piece[i])) ++i;
        std::string name;
        while (i < piece.size() && !blank(piece[i]) && piece[i] != '<' && piece[i] != '>') name += piece[i++];
        // The rest of the piece is not read, since one missing name is enough to refuse the whole
        // line.
        if (name.empty()) {
            s.missing_name = true;
            return s;
        }
        // A later redirection replaces an earlier one together with its append flag: ">>a >b"
        // leaves output "b" and append false.
        if (c == '>') {
            s.output = name;
            s.append = append;
        } else {
            s.input = name;
        }
    }
    return s;
}

// Works in two parts: first the properties that hold for any line, then, for a line without
// quotes, a full comparison with plain_model.
void check_pipeline(const std::string& line) {
    std::vector<stage> stages;
    const line_error error = split_pipeline(line, &stages);
    if (error != line_error::none) {
        fuzz_check(stages.empty(), "a line in error gives no stages");
    } else if (stages.empty()) {
        fuzz_check(all_blank(line), "only a blank line gives no stage at all",
                   [&] { return std::string(fuzz_visible(line)); });
    }
    // Bars within quotes do not divide stages, so the count follows the quotes: a "|" b | c has
    // one bar that counts and must give two stages.
    size_t unquoted_bars = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '|') ++unquoted_bars;
    }
    if (error == line_error::none && !stages.empty()) {
        fuzz_check(stages.size() == unquoted_bars + 1, "a pipeline has one stage more than it has bars",
                   [&] { return std::string(fuzz_visible(line)); });
    }
    for (const stage& one : stages) {
        fuzz_check(!all_blank(one.text), "a stage has a command", [&] { return std::string(fuzz_visible(line)); });
        fuzz_check(!holds_unquoted(one.text, '<') && !holds_unquoted(one.text, '>') && !holds_unquoted(one.text, '|'),
                   "a stage's text holds no redirection and no pipe",
                   [&] { return std::string(fuzz_visible(one.text)); });
        fuzz_check(one.input.find('"') == std::string::npos && one.output.find('"') == std::string::npos,
                   "a redirection's name has its quotes taken off");
        fuzz_check(!one.append || !one.output.empty(), ">> always names its file");
        // With its redirections and bars gone, a stage's text has nothing more to take out, so a
        // second reading must return it unchanged. This holds for quoted text too.
        std::vector<stage> again;
        fuzz_check(split_pipeline(one.text, &again) == line_error::none && again.size() == 1 &&
                       again[0].text == one.text && again[0].input.empty() && again[0].output.empty(),
                   "a stage's text read again is that stage", [&] { return std::string(fuzz_visible(one.text)); });
    }
    // The model below treats a quote as an ordinary character, so it can only judge lines that
    // have none.
    if (line.find('"') != std::string::npos) return;

    std::vector<std::string> pieces;
    size_t start = 0;
    // The loop runs one step past the last character to close the final piece. So "a|" gives "a"
    // and an empty piece, and an empty line gives one empty piece.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '|') {
            pieces.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    std::vector<plain_stage> want;
    bool want_error = false;
    for (const std::string& piece : pieces) {
        plain_stage s = plain_model(piece);
        const bool empty = !s.missing_name && all_blank(s.text);
        // A lone blank piece is no error and leaves want empty. "<in" alone does not pass here,
        // because it has an input but no command, and is refused below.
        if (empty && pieces.size() == 1 && s.input.empty() && s.output.empty()) break;  // a blank line
        if (s.missing_name || empty) {
            want_error = true;
            break;
        }
        want.push_back(s);
    }
    // Only whether there is an error is compared; the model does not say which line_error it
    // should be.
    fuzz_check((error != line_error::none) == want_error, "a line is refused exactly when a stage or a name is missing",
               [&] { return std::string(fuzz_visible(line)); });
    if (want_error) return;
    fuzz_check(stages.size() == want.size(), "the stages are the pieces between the bars",
               [&] { return std::string(fuzz_visible(line)); });
    for (size_t i = 0; i < want.size(); ++i) {
        fuzz_check(stages[i].text == want[i].text && stages[i].input == want[i].input &&
                       stages[i].output == want[i].output && stages[i].append == want[i].append,
                   "a stage is its piece without its redirections, the last of each stream kept", [&] {
                       return std::string(fuzz_visible(line) + " stage " + std::to_string(i) + ": \"" +
                                          fuzz_visible(stages[i].text) + "\" <" + fuzz_visible(stages[i].input) + " >" +
                                          fuzz_visible(stages[i].output));
                   });
    }
}

// Checks that split_command loses nothing but leading delimiters: " ,dir/w" must give "dir" and
// "/w", which together are the text from "dir" on.
void check_command(const std::string& text) {
    const command_word cw = split_command(text, internal_word);
    size_t lead = 0;
    while (lead < text.size() && delimiter(text[lead])) ++lead;
    fuzz_check(cw.word + cw.tail == text.substr(lead),
               "the word and the tail are the text without its leading delimiters",
               [&] { return std::string(fuzz_visible(text)); });
    for (char c : cw.word) {
        fuzz_check(!delimiter(c) && c != '/' && c != '"', "a command word holds no delimiter, switch or quote",
                   [&] { return std::string(fuzz_visible(cw.word)); });
    }
    if (!cw.word.empty() && !cw.tail.empty()) {
        const char next = cw.tail[0];
        const bool glued = (next == '.' || next == '\\') && internal_word(cw.word);
        fuzz_check(delimiter(next) || next == '/' || next == '"' || glued,
                   "the word ends at a delimiter, a switch, a quote, or an internal command's . or \\",
                   [&] { return std::string(fuzz_visible(text)); });
    }
    if (cw.word.empty())
        fuzz_check(cw.tail.empty() || cw.tail[0] == '/' || cw.tail[0] == '"', "no word, no text before it");
}

// Tests both ways of splitting on the same tail: properties first, then exact results when there
// are no quotes.
void check_args(const std::string& tail) {
    const command_args args = split_args(tail);
    // Splitting only drops quotes and separators, so the pieces together can never be longer than
    // the tail. A character handed out twice could break this sum.
    size_t total = 0;
    for (const std::string& w : args.words) {
        total += w.size();
        fuzz_check(w.find('"') == std::string::npos, "a parameter has its quotes taken off");
    }
    for (const std::string& s : args.switches) {
        total += s.size();
        fuzz_check(!s.empty() && s[0] == '/', "a switch begins with /", [&] { return std::string(fuzz_visible(s)); });
        for (char c : s)
            fuzz_check(!(c >= 'a' && c <= 'z'), "a switch is upper case", [&] { return std::string(fuzz_visible(s)); });
    }
    fuzz_check(total <= tail.size(), "the parameters come from the tail");

    const std::vector<std::string> program_args = split_program_args(tail);
    size_t program_total = 0;
    for (const std::string& a : program_args) {
        program_total += a.size();
        fuzz_check(a.find('"') == std::string::npos, "a program argument has its quotes taken off");
    }
    fuzz_check(program_total <= tail.size(), "the program arguments come from the tail");
    if (tail.find('"') != std::string::npos) return;

    fuzz_check(program_args == split_at(tail, blank), "without quotes, program arguments are split at blanks and tabs",
               [&] { return std::string(fuzz_visible(tail)); });
    std::vector<std::string> words;
    std::vector<std::string> switches;
    std::string token;
    bool in_switch = false;
    // Ends the current token. An empty word is dropped, but a switch is kept even when it is a
    // bare "/".
    auto finish = [&]() {
        if (in_switch) {
            switches.push_back(token);
        } else if (!token.empty()) {
            words.push_back(token);
        }
        token.clear();
        in_switch = false;
    };
    for (char c : tail) {
        if (delimiter(c)) {
            // A slash ends the token before it without any delimiter: "a.txt/w,b" gives the words
            // "a.txt" and "b" and the switch "/W".
            finish();
        } else if (c == '/') {
            finish();
            in_switch = true;
            token = "/";
        } else {
            // Only letters of a switch are folded; words keep their case.
            token += in_switch && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
    }
    // The last token has no delimiter behind it, so it is closed here.
    finish();
    fuzz_check(args.words == words && args.switches == switches,
               "without quotes, parameters split at delimiters and switches stand apart",
               [&] { return std::string(fuzz_visible(tail)); });
}

}  // namespace

// The same raw bytes, zeros included, go to each check on their own, so a line the pipeline reader
// refuses still tests the other two.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_pipeline(text);
    check_command(text);
    check_args(text);
    // A second pass chains the readers: each stage's text is split into word and tail, and that
    // tail is then checked as arguments.
    std::vector<stage> stages;
    if (split_pipeline(text, &stages) == line_error::none) {
        for (const stage& one : stages) {
            const command_word cw = split_command(one.text, internal_word);
            check_args(cw.tail);
        }
    }
    return 0;
}
