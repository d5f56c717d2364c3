// The grid of entries and the command bar.
#pragma once
#include <stdint.h>

#include "listing/entry.h"

constexpr const char COMMAND_BAR[] = "Atrb Copy Del Go Prof Type Update Wild .=DOS 0=DRV 2468=move RET=sel     Quit";
constexpr int GRID_COLUMNS = 5;
constexpr int CELL_WIDTH = 15;

void draw_grid(file_entry** table, int16_t last_index);
void draw_command_bar();
