// The files "<", ">" and ">>" name, by DOS name, put in place of standard
// input and output.
#pragma once
#include "tovacmd/command_line.h"

// Opens the stage's redirections onto descriptors 0 and 1. False, with the
// message written, when one cannot be opened; nothing is changed then.
bool apply_redirections(const stage& one);
