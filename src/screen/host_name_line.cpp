#include "screen/host_name_line.h"

#include "base/text.h"
#include "dos/dos.h"
#include "screen/color.h"
#include "screen/sequences.h"

bool host_name_shown = false;

// The last column is left free so that the line never wraps, and the text
// holds no more bytes than a line has columns, so that a console counting
// bytes sees it on one line too.
constexpr int HOST_NAME_COLUMNS = 79;
constexpr size_t HOST_NAME_CAPACITY = HOST_NAME_COLUMNS + 1;

void draw_host_name(const char* path) {
    char text[HOST_NAME_CAPACITY];
    if (dos_host_name(path, text, sizeof text, HOST_NAME_COLUMNS) == 0) {
        erase_host_name();
        return;
    }
    put_raw(SEQ_SAVE);
    open_status_line();
    set_color(7, 0);
    put_raw(text);
    put_raw(SEQ_RESTORE);
    host_name_shown = true;
}

void erase_host_name() {
    if (!host_name_shown) return;
    put_raw(SEQ_SAVE);
    open_status_line();
    put_raw(SEQ_RESTORE);
}
