// DOS's own words for the errors a call can report.
#pragma once

// The message DOS gives for the error code, or 0 for a code that has none
// here.
const char* dos_error_text(int code);
