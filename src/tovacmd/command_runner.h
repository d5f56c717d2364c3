// Carrying out a whole command line: its pipeline, each stage's
// redirections, and each stage's internal command or host program.
#pragma once
#include <string>

// The status of exit_status.h: of the command, or of the last stage of a
// pipeline.
int run_command_line(const std::string& text);
