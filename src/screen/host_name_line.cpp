#include "screen/host_name_line.h"

#include "base/text.h"
#include "dos/dos.h"
#include "screen/color.h"
#include "screen/listed_count.h"
#include "screen/sequences.h"

bool host_name_shown = false;

// The last column is left free so that the line never wraps, and the text
// holds no more bytes than a line has columns, so that a console counting
// bytes sees it on one line too. A count of the entries matched keeps its
// place at the line's end.
constexpr int HOST_NAME_COLUMNS = 79;
constexpr size_t HOST_NAME_CAPACITY = HOST_NAME_COLUMNS + 1;

void draw_host_name(const char* path) {
    char text[HOST_NAME_CAPACITY];
    const int columns = HOST_NAME_COLUMNS - listed_count_columns();
    if (dos_host_name(path, text, static_cast<size_t>(columns) + 1, columns) == 0) {
        erase_host_name();
        return;
    }
    put_raw(SEQ_SAVE);
    open_status_line();
    set_color(7, 0);
    put_raw(text);
    draw_listed_count();
    put_raw(SEQ_RESTORE);
    host_name_shown = true;
}

void erase_host_name() {
    if (!host_name_shown) return;
    put_raw(SEQ_SAVE);
    open_status_line();
    draw_listed_count();
    put_raw(SEQ_RESTORE);
}
