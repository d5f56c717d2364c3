// The title line and the volume line.
#pragma once
#include <stdint.h>

constexpr int DRIVE_TEXT_CAPACITY = 4;
constexpr int DIR_TEXT_CAPACITY = 65;
constexpr int FREE_TEXT_CAPACITY = 12;
// The title line stops here so that it never wraps.
constexpr int TITLE_LINE_WIDTH = 79;

const char* drive_string();
const char* dir_string(uint8_t drive);
const char* free_string(uint8_t drive);
void draw_header(const char* pattern);
