// One grid cell in one of three looks, with the information line.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

constexpr int16_t CELL_CURSOR = 7;
constexpr int16_t CELL_PLAIN = 0;
constexpr int16_t CELL_SELECTED = -1;

// Draws at the console cursor and leaves the cursor where it was.
void draw_cell(file_entry** table, int16_t index, int16_t mode);
