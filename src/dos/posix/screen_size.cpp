#include "screen_size.h"

#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

bool window_size(int* lines, int* columns) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
    // Some terminals report no size at all; they are given the benefit.
    if (size.ws_row == 0 || size.ws_col == 0) return false;
    *lines = size.ws_row;
    *columns = size.ws_col;
    return true;
}

bool size_too_small(int lines, int columns) { return lines < MIN_LINES || columns < MIN_COLUMNS; }

bool screen_too_small(char* message, size_t capacity) {
    if (!isatty(STDOUT_FILENO)) return false;
    int lines = 0;
    int columns = 0;
    if (!window_size(&lines, &columns) || !size_too_small(lines, columns)) return false;
    snprintf(message, capacity, "the terminal has %d lines of %d columns; it needs at least %d of %d", lines, columns,
             MIN_LINES, MIN_COLUMNS);
    return true;
}
