// The screen needs 23 lines of 79 columns; a smaller terminal would scroll
// and wrap, and every relative cursor move would land on the wrong cell.
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "screen_size.h"

namespace {
constexpr int MIN_LINES = 23;
constexpr int MIN_COLUMNS = 79;
}  // namespace

bool screen_too_small(char* message, size_t capacity) {
    if (!isatty(STDOUT_FILENO)) return false;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
    // Some terminals report no size at all; they are given the benefit.
    if (size.ws_row == 0 || size.ws_col == 0) return false;
    if (size.ws_row >= MIN_LINES && size.ws_col >= MIN_COLUMNS) return false;
    snprintf(message, capacity, "tova: the terminal has %u lines of %u columns; it needs at least %d of %d\n",
             size.ws_row, size.ws_col, MIN_LINES, MIN_COLUMNS);
    return true;
}
