#include "screen/grid.h"

#include "base/shown_text.h"
#include "base/text.h"
#include "screen/color.h"
#include "screen/sequences.h"

// The grid is one stream from its top left corner; the browser walks it
// afterwards with relative moves only.
void draw_grid(file_entry** table, int16_t last_index) {
    clear_screen();
    put_raw(SEQ_DOWN);
    for (int16_t i = 0; i <= last_index; ++i) {
        color_for_attr(table[i]->attr, 0);
        put_shown(table[i]->name, NAME_WIDTH);
        put_raw("   ");
        if (i == last_index) break;
        if (i % GRID_COLUMNS == GRID_COLUMNS - 1) put_line_end();
    }
}

void draw_command_bar() {
    open_status_line();
    put_raw(SEQ_UP);
    set_color(6, 7);
    put_raw(COMMAND_BAR);
}
