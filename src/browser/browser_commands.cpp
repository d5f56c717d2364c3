#include "browser/browser_commands.h"

#include "base/text.h"
#include "commands/failure.h"
#include "commands/line_buffers.h"
#include "commands/names.h"
#include "dos/dos.h"
#include "input/keys.h"
#include "screen/cell.h"
#include "screen/color.h"
#include "screen/header.h"
#include "screen/host_name_line.h"
#include "screen/sequences.h"
#include "screen/settings.h"

bool enter_directory(file_entry* entry, char* pattern) {
    if (!nameable(entry)) {
        // No change of directory can name it; say so and stay.
        put_raw(SEQ_SAVE);
        open_status_line();
        set_color(1, 0);
        put_raw(FAILURE_TEXT);
        put_raw(SEQ_RESTORE);
        return false;
    }
    // Either form, the directory's (the name whole, then blanks) or the
    // file form of a hidden, system or read-only one, without its blanks,
    // behind the pattern's drive and folder part.
    char path[LISTED_NAME_CAPACITY];
    listed_name(pattern, entry->name, path);
    if (dos_change_dir(path) != 0) return true;
    // A pattern with a drive or folder lists that folder: its drive becomes
    // the default drive, and the pattern keeps only its name part, so that
    // the next listing is of the folder entered. A change the system
    // refuses leaves the pattern and the drive as they are.
    const size_t part = folder_part_length(pattern);
    if (part == 0) return true;
    if (path[1] == ':') dos_set_default_drive(static_cast<uint8_t>(fold_key(path[0]) - 'a'));
    text_copy(pattern, pattern + part, PATTERN_CAPACITY);
    return true;
}

void change_drive() {
    open_status_line();
    set_color(7, 7);
    put_raw("Drive =>");
    const int16_t folded = fold_key(read_answer_key());
    dos_set_default_drive(static_cast<uint8_t>(folded - 'a'));
}

void ask_pattern(char* pattern) {
    put_raw(SEQ_SAVE);
    open_status_line();
    set_color(7, 7);
    put_raw("Wild card=");
    const int length = dos_read_line(line_buf, sizeof line_buf);
    put_raw(SEQ_RESTORE);
    if (length == DOS_END_OF_INPUT) return;
    if (line_buf[0] == 0) {
        text_copy(pattern, "*.*", PATTERN_CAPACITY);
    } else {
        text_copy(pattern, line_buf, PATTERN_CAPACITY);
    }
}

void draw_cursor_host_name(const file_entry* entry, const char* pattern) {
    if (show_info == 0) return;
    // A name no command line can give would name another entry.
    if (!nameable(entry)) {
        erase_host_name();
        return;
    }
    char path[LISTED_NAME_CAPACITY];
    listed_name(pattern, entry->name, path);
    draw_host_name(path);
}

void switch_info_line(file_entry** table, int16_t last_index, int16_t cursor, const char* pattern) {
    show_info = show_info == 0 ? 1 : 0;
    put_raw(SEQ_SAVE);
    put_raw(SEQ_INFO_AREA);
    set_color(7, 0);
    put_raw(SEQ_ATTR_OFF);
    put_raw(SEQ_ERASE_LINE);
    put_raw(SEQ_RESTORE);
    redraw_title(pattern);
    if (show_info == 0) erase_host_name();
    if (last_index < 0) return;
    draw_cell(table, cursor, CELL_CURSOR);
    draw_cursor_host_name(table[cursor], pattern);
}

void show_about() {
    put_raw(SEQ_SAVE);
    open_status_line();
    set_color(7, 7);
    put_raw("\aTOVA ver 0.5 programed by @zeko(^_^;)(tova)");
    put_raw(SEQ_RESTORE);
}
