// Reading the user's answers from standard input, as DOS reads them: a
// line up to CR or LF, or one key (raw for that key when it is a terminal).
#pragma once
#include <string>

bool stdin_is_terminal();
// False at end of input with nothing read.
bool read_answer_line(std::string* line);
// One byte, or -1 at end of input.
int read_one_key();
