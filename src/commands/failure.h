// How a command that failed is told.
#pragma once

constexpr const char FAILURE_TEXT[] = "command incomplete......";
// Tells a command that failed, and a missing interpreter or what else kept
// it from starting.
void report_failure(const char* failure);
// Tells why DOS refused an act on one file, in DOS's words and in red:
// "File not found - READ.ME".
void report_file_failure(int dos_error, const char* name);
