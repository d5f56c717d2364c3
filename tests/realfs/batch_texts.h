// The dialogue of a command batch as the console receives it: colour
// sequences, the fixed texts, the line ends.
#pragma once
#include <string>
#include <vector>

#include "realfs/realfs_fixture.h"

namespace realfs {

inline const std::string END = "\r\n";
inline const std::string WHITE = "\x1b[0;37m";
inline const std::string CYAN = "\x1b[0;36m";
inline const std::string CYAN_REVERSE = "\x1b[7;36m";
inline const std::string WHITE_REVERSE = "\x1b[7;37m";
inline const std::string GREEN_REVERSE = "\x1b[7;32m";
inline const std::string RED_REVERSE = "\x1b[7;31m";
inline const char ESC = 27;

// The selected names as listed, then the command word after its prompt.
inline std::string batch_head(const std::vector<std::string>& dos_names, const std::string& word) {
    std::string text = CYAN + "Selected file=  " + WHITE;
    for (const std::string& name : dos_names) text += display_form(name) + "|   ";
    return text + END + CYAN + "DOS Command (add'.' to DOS only)==>" + WHITE + word + END;
}

// The two bit prompts with the keys echoed after them.
inline std::string bit_prompts(char hidden_key, char read_only_key) {
    return "Hidden_bit(1/0)=" + std::string(1, hidden_key) +
           "          ReadOnly_bit(1/0)=" + std::string(1, read_only_key) + END;
}

// The parameter prompt; a line read from a pipe is not echoed.
inline const std::string PARAMETER_PROMPT = "Paramater ==>";

// One composed line, the question and the echoed answer.
inline std::string shown_and_asked(const std::string& line, char answer) {
    return WHITE + line + END + CYAN + END + "Execute Above Command. ok?(ESC to quit , 'g' to no_confirm)" +
           std::string(1, answer) + END + END;
}

// One composed line once confirmation is off.
inline std::string shown_only(const std::string& line) { return WHITE + line + END + CYAN; }

inline std::string closing() {
    return CYAN_REVERSE + END + "End above command......Enter Return,please" + CYAN + END + END;
}

}  // namespace realfs
