// The files "<", ">" and ">>" name, by DOS name, put in place of standard
// input and output.
#pragma once
#include "tovacmd/command_line.h"

// Opens the stage's redirections onto descriptors 0 and 1. False, with the
// message written, when one cannot be opened; nothing is changed then.
bool apply_redirections(const stage& one);
// Ends the stage's redirections once its command is done: the output of
// ">" takes its target's place, or, when it could not be written whole, the
// old file stays as it was and the message says why (the status is then
// not 0); a program ended by a signal, or none started, leaves the old
// file too. Gives the stage's status.
int finish_redirections(int status);
