#include "screen/header.h"

#include "base/shown_text.h"
#include "base/text.h"
#include "dos/dos.h"
#include "dos_vocabulary/dos_errors.h"
#include "listing/entry.h"
#include "screen/color.h"
#include "screen/format.h"
#include "screen/listed_count.h"
#include "screen/sequences.h"
#include "screen/settings.h"
#include "screen/shortened_path.h"

static const char TITLE[] = "TOVA @0.5";
// "...>": the least a shortened directory shows.
constexpr size_t DIR_LEAST = 4;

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

// The title line: the title, the drive, the directory, the pattern and the
// free space, within the columns left of the information line while it is
// shown, else within the line. The directory, then the pattern, gives up
// its middle; the rest is always whole. No line end.
static void put_title(const char* pattern) {
    put_raw(SEQ_HOME);
    set_color(2, 7);
    put_raw(TITLE);
    set_color(7, 4);
    const char* drive = drive_string();
    put_raw(drive);
    const char* dir = dir_string(0);
    const char* free_space = free_string(0);
    const size_t width = show_info != 0 ? INFO_LINE_COLUMN - 1 : TITLE_LINE_WIDTH;
    const size_t fixed = text_length(TITLE) + text_length(drive) + text_length(free_space);
    const size_t room = fixed < width ? width - fixed : 0;
    // The directory keeps at least "...>", or itself when shorter.
    const size_t dir_least = text_length(dir) < DIR_LEAST ? text_length(dir) : DIR_LEAST;
    char shown_pattern[SHORTENED_PATH_CAPACITY];
    shorten_path(pattern, room > dir_least ? room - dir_least : 0, shown_pattern);
    char shown_dir[SHORTENED_PATH_CAPACITY];
    const size_t pattern_length = text_length(shown_pattern);
    shorten_path(dir, room > pattern_length ? room - pattern_length : 0, shown_dir);
    put_shown_text(shown_dir);
    put_raw(shown_pattern);
    set_color(7, 0);
    put_raw(free_space);
}

void redraw_title(const char* pattern) {
    const size_t whole = text_length(TITLE) + text_length(drive_string()) + text_length(dir_string(0)) +
                         text_length(pattern) + text_length(free_string(0));
    // A title that fits beside the information line is the same either way.
    if (whole < INFO_LINE_COLUMN) return;
    put_raw(SEQ_SAVE);
    put_title(pattern);
    put_raw(SEQ_ATTR_OFF);
    put_raw(SEQ_ERASE_LINE);
    put_raw(SEQ_RESTORE);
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
    if (listed_count_columns() != 0) {
        if (volume_label[0] == 0 && failure == nullptr) open_status_line();
        draw_listed_count();
    }
    put_title(pattern);
    put_line_end();
}
