// The status a command hands back, and how the interpreter ends with it: a
// program's own exit code, 0 or 1 from an internal command, or the signal
// that killed a program, passed on by dying of the same signal, so that
// the caller sees what it would have seen running the program itself.
#pragma once

constexpr int KILLED_BY_SIGNAL = 0x100;  // or-ed with the signal number
// Or-ed with 1 by a command whose program could not be started; the stage
// that ran it hands on 1 alone.
constexpr int NOT_STARTED = 0x200;

#include <sys/types.h>

#include <vector>

#include "host/process.h"

// Waits for all the children, deaf to the break keys as a shell waits (the
// programs alone decide what Ctrl-C does to them); the status of the last.
int wait_ignoring_breaks(const std::vector<pid_t>& children);
// Waits for a started program; its status.
int status_of(host::child_process* child);
// Writes pending output and ends the process with the status; 1 instead
// of 0 when some output could not be written.
[[noreturn]] void exit_with(int status);
