#include "screen/header.h"

#include "base/shown_text.h"
#include "base/text.h"
#include "dos/dos.h"
#include "dos_vocabulary/dos_errors.h"
#include "listing/entry.h"
#include "screen/color.h"
#include "screen/format.h"
#include "screen/sequences.h"

static const char TITLE[] = "TOVA @0.5";

const char* drive_string() {
    static char text[DRIVE_TEXT_CAPACITY];
    text[0] = static_cast<char>('A' + dos_get_default_drive());
    text[1] = ':';
    text[2] = '\\';
    text[3] = 0;
    return text;
}

const char* dir_string(uint8_t drive) {
    static char text[DIR_TEXT_CAPACITY];
    memory_fill(text, 0, sizeof text);
    dos_get_current_dir(drive, text);
    text[DIR_TEXT_CAPACITY - 2] = 0;
    text_append(text, ">", sizeof text);
    return text;
}

const char* free_string(uint8_t drive) {
    static char text[FREE_TEXT_CAPACITY];
    dos_disk_space space = {0, 0, 0};
    dos_get_free_space(drive, &space);
    const uint64_t bytes = static_cast<uint64_t>(space.sectors_per_cluster) * space.free_clusters *
                           space.bytes_per_sector;
    format_size(static_cast<int64_t>(bytes), text);
    text_append(text, "fre", sizeof text);
    return text;
}

// Cuts the directory text from its left with "..." so that the whole title
// line fits in the screen's width.
static const char* fitted_dir(const char* dir, size_t room) {
    static char text[DIR_TEXT_CAPACITY + 3];
    const size_t length = text_length(dir);
    if (length <= room) return dir;
    text_copy(text, "...", sizeof text);
    if (room > 3) text_append(text, dir + (length - (room - 3)), sizeof text);
    return text;
}

void draw_header(const char* pattern) {
    if (volume_label[0] != 0) {
        open_status_line();
        set_color(7, 0);
        put_raw("Volume=");
        put_shown_text(volume_label);
    }
    const char* failure = dos_error_text(listing_failure);
    if (failure != nullptr) {
        open_status_line();
        set_color(1, 0);
        put_raw(failure);
    }
    put_raw(SEQ_HOME);
    set_color(2, 7);
    put_raw(TITLE);
    set_color(7, 4);
    const char* drive = drive_string();
    put_raw(drive);
    const char* dir = dir_string(0);
    const char* free_space = free_string(0);
    const size_t fixed = text_length(TITLE) + text_length(drive) + text_length(pattern) + text_length(free_space);
    const size_t room = fixed < TITLE_LINE_WIDTH ? TITLE_LINE_WIDTH - fixed : 0;
    put_shown_text(fitted_dir(dir, room));
    put_raw(pattern);
    set_color(7, 0);
    put_line(free_space);
}
