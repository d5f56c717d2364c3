#include "commands/batch.h"

#include "base/shown_text.h"
#include "base/text.h"
#include "commands/attrib.h"
#include "commands/failure.h"
#include "commands/line_buffers.h"
#include "commands/names.h"
#include "commands/update.h"
#include "dos/dos.h"
#include "input/keys.h"
#include "screen/color.h"
#include "screen/sequences.h"

namespace {

const char* word_of_key(int16_t key) {
    switch (key) {
        case 'a': return "atrb ";
        case 'c': return "copy ";
        case 'd': return "del  ";
        case 'g': return " ";
        case 't': return "type ";
        case 'u': return "update";
        default: return "";
    }
}

// The closing text, then one key before the listing is built again.
void wait_for_closing_key() {
    set_color(6, 7);
    put_text("\nEnd above command......Enter Return,please");
    set_color(6, 0);
    read_answer_key();
    put_text("\n");
    put_line_end();
}

// A line typed behind '.', run once as it stands.
void run_typed_line(const char* text) {
    set_color(7, 0);
    put_line(text);
    set_color(6, 7);
    if (dos_run_command(text) != 0) {
        put_text("\n");
        put_line_end();
        set_color(1, 0);
        report_failure(FAILURE_TEXT);
    }
}

}  // namespace

void command_key(file_entry** table, int16_t last_index, int16_t key, const char* pattern) {
    open_status_line();
    run_on_selection(table, last_index, key, pattern);
}

void run_on_selection(file_entry** table, int16_t last_index, int16_t key, const char* pattern) {
    char name_buf[LISTED_NAME_CAPACITY];
    bool no_confirm = false;
    int16_t answer = 0;
    uint8_t attr_bits = 0;
    memory_fill(cmd_buf, 0, sizeof cmd_buf);
    memory_fill(param_buf, 0, sizeof param_buf);
    memory_fill(line_buf, 0, sizeof line_buf);
    memory_fill(name_buf, 0, sizeof name_buf);

    set_color(6, 0);
    put_raw("Selected file=  ");
    set_color(7, 0);
    for (int16_t i = 0; i <= last_index; ++i) {
        if (table[i]->mark != MARK_SELECTED) continue;
        put_shown(table[i]->name, NAME_WIDTH);
        put_raw("|   ");
    }
    put_text("\n");
    set_color(6, 0);
    put_raw("DOS Command (add'.' to DOS only)==>");
    if (key == '.') {
        dos_read_line(line_buf, sizeof line_buf);
    } else {
        text_copy(line_buf, word_of_key(key), sizeof line_buf);
        set_color(7, 0);
        put_line(line_buf);
    }
    if (line_buf[0] == 0) return;

    if (line_buf[0] == '.') {
        run_typed_line(line_buf + 1);
        wait_for_closing_key();
        return;
    }

    if (key == 'a') {
        attr_bits = ask_attr_bits();
    } else {
        put_raw("Paramater ==>");
        dos_read_line(param_buf, LINE_CAPACITY);
    }

    for (int16_t i = 0; i <= last_index; ++i) {
        if (table[i]->mark != MARK_SELECTED) continue;
        if (!nameable(table[i])) {
            set_color(1, 0);
            report_failure(FAILURE_TEXT);
            continue;
        }
        listed_name(pattern, table[i]->name, name_buf);
        text_copy(cmd_buf, line_buf, sizeof cmd_buf);
        text_append(cmd_buf, "  ", sizeof cmd_buf);
        text_append(cmd_buf, name_buf, sizeof cmd_buf);
        text_append(cmd_buf, "  ", sizeof cmd_buf);
        text_append(cmd_buf, param_buf, sizeof cmd_buf);
        set_color(7, 0);
        put_line(cmd_buf);
        set_color(6, 0);
        if (!no_confirm) {
            put_text("\nExecute Above Command. ok?(ESC to quit , 'g' to no_confirm)");
            answer = fold_key(read_answer_key_echo());
            put_text("\n");
            put_line_end();
        }
        if (answer == 'g') no_confirm = true;
        // The question is a yes/no one: "n" skips the file as Esc does.
        if (answer == KEY_ESCAPE || answer == 'n') continue;
        if (key == 'a') {
            set_file_attributes(name_buf, attr_bits);
        } else if (key == 'u') {
            if (param_buf[0] != 0) update_file(name_buf, param_buf);
        } else {
            if (dos_run_command(cmd_buf) != 0) {
                set_color(1, 0);
                report_failure(FAILURE_TEXT);
            }
        }
    }
    wait_for_closing_key();
}
