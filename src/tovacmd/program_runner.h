// Host programs named by a command word: found in the current directory and
// then on PATH by their DOS names, started directly from the file opened
// and checked (execveat), never again by name. No shell
// is ever involved, so no argument is ever read as shell syntax.
#pragma once
#include <string>
#include <vector>

// The host path of the program a word names, "" when there is none. The
// word is a DOS name (a path when it holds "\" or ":"); a word without
// extension also finds NAME.COM, NAME.EXE and NAME.BAT, and a word with one
// of those extensions also finds the host program without it. A file of
// the current directory (or of the directory given) with one of those names
// runs or nothing does; only where there is none is PATH searched.
std::string find_program(const std::string& word);

// The tail as host arguments: an argument that names an existing entry by
// its DOS name, or a drive or directory ending in ":" or "\", becomes its
// host path; any other argument, a switch ("/X") among them, goes on
// unchanged.
std::vector<std::string> host_arguments(const std::string& tail);

// Starts the program with the drive state in TOVA_CURDIRS and waits for
// it; a status of exit_status.h. Writes the message when it cannot start.
int run_program(const std::string& host_path, const std::vector<std::string>& args);
