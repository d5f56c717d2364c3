// The title line and the volume line.
#pragma once
#include <stddef.h>
#include <stdint.h>

constexpr int DRIVE_TEXT_CAPACITY = 4;
constexpr int DIR_TEXT_CAPACITY = 65;
constexpr int FREE_TEXT_CAPACITY = 12;
// The title line stops here so that it never wraps.
constexpr size_t TITLE_LINE_WIDTH = 79;
// The information line's first column: the title stops before it while
// the information line is shown.
constexpr size_t INFO_LINE_COLUMN = 43;

const char* drive_string();
const char* dir_string(uint8_t drive);
const char* free_string(uint8_t drive);
void draw_header(const char* pattern);
// After the information line is switched: the title again, in the width
// it now has, when that changes it; the console cursor stays where it is.
void redraw_title(const char* pattern);
