#include "commands/update.h"

#include "base/text.h"
#include "commands/failure.h"
#include "commands/line_buffers.h"
#include "commands/names.h"
#include "dos/dos.h"
#include "listing/entry.h"
#include "screen/color.h"
#include "screen/format.h"
#include "screen/sequences.h"

static char path_buf[CMD_CAPACITY];

int compare_stamps(uint16_t date_a, uint16_t time_a, uint16_t date_b, uint16_t time_b) {
    // Each holds a date, then a time.
    static_assert(TIME_TEXT_CAPACITY <= DATE_TEXT_CAPACITY, "a time fits where a date does");
    char text_a[DATE_TEXT_CAPACITY];
    char text_b[DATE_TEXT_CAPACITY];
    format_date(date_a, text_a);
    format_date(date_b, text_b);
    int result = text_compare(text_a, text_b);
    if (result == 0) {
        format_time(time_a, text_a);
        format_time(time_b, text_b);
        result = text_compare(text_a, text_b);
    }
    return result;
}

// name is the source as the batch names it; the copy keeps its bare name.
static void copy_it(const char* name, const char* bare_name, const char* target) {
    set_color(7, 7);
    put_text("Copy it!\n");
    put_line_end();
    text_copy(path_buf, "copy ", sizeof path_buf);
    text_append(path_buf, name, sizeof path_buf);
    text_append(path_buf, "  ", sizeof path_buf);
    text_append(path_buf, target, sizeof path_buf);
    text_append(path_buf, bare_name, sizeof path_buf);
    set_color(7, 0);
    put_line(path_buf);
    if (dos_run_command(path_buf) != 0) {
        put_raw(BELL);
        report_failure(FAILURE_TEXT);
    }
}

void update_file(const char* name, char* target) {
    // The source may carry the listing's drive and folder; the target holds
    // the file under its bare name.
    const char* bare_name = name + folder_part_length(name);
    text_copy(path_buf, name, sizeof path_buf);
    const int source_error = find_first(path_buf);
    if (source_error != 0) {
        // Gone since the listing, or refused: said, and nothing copied.
        report_file_failure(source_error, name);
    } else {
        const uint16_t source_date = find_buffer.date;
        const uint16_t source_time = find_buffer.time;
        const size_t length = text_length(target);
        if (length > 0 && target[length - 1] != ':' && target[length - 1] != '\\') {
            text_append(target, "\\", LINE_CAPACITY + 1);
        }
        text_copy(path_buf, target, sizeof path_buf);
        text_append(path_buf, bare_name, sizeof path_buf);
        bool copy = true;
        if (find_first(path_buf) != 0) {
            put_line("File NOT exist in the TARGET PATH");
        } else {
            const uint16_t target_date = find_buffer.date;
            const uint16_t target_time = find_buffer.time;
            put_raw("File ALREADY exist in the TARGET PATH    ");
            if (compare_stamps(source_date, source_time, target_date, target_time) > 0) {
                set_color(2, 7);
                put_line("and it is OLDer");
            } else {
                set_color(1, 7);
                put_line("but it is NEWer");
                copy = false;
            }
        }
        if (copy) copy_it(name, bare_name, target);
    }
    put_text("\n");
    put_line_end();
}
