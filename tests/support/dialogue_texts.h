// The program's own texts as the tests compare against them, the colour
// sequences its dialogue writes, and the pieces of a command batch's
// dialogue composed from them, byte for byte.
#pragma once
#include <string>
#include <vector>

namespace support::dialogue {

// The screen.
inline const std::string COMMAND_BAR = "Atrb Copy Del Go Prof Type Update Wild .=DOS 0=DRV 2468=move RET=sel     Quit";

// A batch's dialogue.
inline const std::string SELECTED_TEXT = "Selected file=  ";
inline const std::string COMMAND_PROMPT = "DOS Command (add'.' to DOS only)==>";
inline const std::string PARAMETER_PROMPT = "Paramater ==>";
inline const std::string HIDDEN_PROMPT = "Hidden_bit(1/0)=";
inline const std::string READ_ONLY_PROMPT = "          ReadOnly_bit(1/0)=";
inline const std::string CONFIRM_TEXT = "Execute Above Command. ok?(ESC to quit , 'g' to no_confirm)";
inline const std::string CLOSING_TEXT = "End above command......Enter Return,please";
inline const std::string FAILURE_TEXT = "command incomplete......";
inline const std::string NO_INTERPRETER = "Can't find COMMAND.COM";
inline const std::string FILE_NOT_FOUND_TEXT = "File not found";
inline const std::string ACCESS_DENIED_TEXT = "Access denied";

// The update batch's verdicts.
inline const std::string NOT_THERE_TEXT = "File NOT exist in the TARGET PATH";
inline const std::string ALREADY_TEXT = "File ALREADY exist in the TARGET PATH    ";
inline const std::string OLDER_TEXT = "and it is OLDer";
inline const std::string NEWER_TEXT = "but it is NEWer";
inline const std::string COPY_IT_TEXT = "Copy it!";

// The bytes around them.
inline const std::string END = "\r\n";
inline const std::string WHITE = "\x1b[0;37m";
inline const std::string CYAN = "\x1b[0;36m";
inline const std::string RED = "\x1b[0;31m";
inline const std::string CYAN_REVERSE = "\x1b[7;36m";
inline const std::string WHITE_REVERSE = "\x1b[7;37m";
inline const std::string GREEN_REVERSE = "\x1b[7;32m";
inline const std::string RED_REVERSE = "\x1b[7;31m";

// The head of every batch: the selected names (12-character display
// forms), then the command prompt.
inline std::string selected_line(const std::vector<std::string>& display_names) {
    std::string text = CYAN + SELECTED_TEXT + WHITE;
    for (const std::string& name : display_names) text += name + "|   ";
    return text + END + CYAN + COMMAND_PROMPT;
}

// A fixed command word echoed after the prompt.
inline std::string echoed_word(const std::string& word) { return WHITE + word + END; }

// A fixed command word echoed, then the parameter asked for.
inline std::string parameter_after(const std::string& word) { return echoed_word(word) + PARAMETER_PROMPT; }

// The two bit prompts with the keys echoed after them.
inline std::string bit_prompts(char hidden_key, char read_only_key) {
    return HIDDEN_PROMPT + std::string(1, hidden_key) + READ_ONLY_PROMPT + std::string(1, read_only_key) + END;
}

// One composed line as shown, then the question and the echoed answer.
inline std::string shown_and_asked(const std::string& line, char answer) {
    return WHITE + line + END + CYAN + END + CONFIRM_TEXT + std::string(1, answer) + END + END;
}

// One composed line shown without the question (no_confirm).
inline std::string shown_only(const std::string& line) { return WHITE + line + END + CYAN; }

// Why DOS refused an act on one file, in red, with the file's name.
inline std::string file_failure(const std::string& text, const std::string& name) {
    return RED + text + " - " + name + END;
}

inline std::string closing() { return CYAN_REVERSE + END + CLOSING_TEXT + CYAN + END + END; }

// The update batch: a target that is not there, one that is there and
// older or newer, and the copy command it hands over.
inline const std::string NOT_THERE = NOT_THERE_TEXT + END;
inline const std::string ALREADY = ALREADY_TEXT;
inline const std::string OLDER = GREEN_REVERSE + OLDER_TEXT + END;
inline const std::string NEWER = RED_REVERSE + NEWER_TEXT + END;
inline std::string copied(const std::string& command) {
    return WHITE_REVERSE + COPY_IT_TEXT + END + END + WHITE + command + END;
}

}  // namespace support::dialogue
