// ECHO, CLS and VER: the commands that only write.
#include "naming/names.h"
#include "tovacmd/command_line.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"

namespace {

constexpr const char* VERSION_LINE = "Tovacmd Version 0.5";
constexpr const char* CLEAR_SCREEN = "\x1b[2J\x1b[H";

}  // namespace

// The character right after ECHO only separates, so "ECHO." writes an
// empty line; what follows is written as typed.
int cmd_echo(const std::string& tail) {
    const std::string text = tail.empty() ? std::string() : tail.substr(1);
    const bool only_blanks = text.find_first_not_of(" \t") == std::string::npos;
    if (tail.empty() || (only_blanks && is_delimiter(tail[0]))) {
        out_line(MSG_ECHO_IS_ON);
        return 0;
    }
    if (is_delimiter(tail[0])) {
        const std::string word = host_fs::upper_text(text.substr(text.find_first_not_of(" \t")));
        const std::string trimmed = word.substr(0, word.find_last_not_of(" \t") + 1);
        if (trimmed == "ON" || trimmed == "OFF") {
            return 0;  // no batch file runs here: there is nothing to echo or not
        }
    }
    out_line(text);
    return 0;
}

int cmd_cls(const std::string&) {
    out_text(CLEAR_SCREEN);
    return 0;
}

int cmd_ver(const std::string&) {
    out_line();
    out_line(VERSION_LINE);
    out_line();
    return 0;
}
