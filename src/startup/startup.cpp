#include "startup/startup.h"

#include "base/text.h"
#include "browser/browse.h"
#include "browser/browser_commands.h"
#include "commands/line_buffers.h"
#include "dos/command_tail.h"
#include "dos/dos.h"
#include "input/keys.h"
#include "listing/order.h"
#include "screen/color.h"
#include "screen/grid.h"
#include "screen/sequences.h"
#include "screen/settings.h"
#include "startup/settings.h"

static const char* const USAGE_LINES[] = {
    "TOVA ver 0.5 Select file with cursol for MS-DOS (afterV2.11) by @zeko",
    "usage >TOVA          ---- Normal(Color) screen ",
    "      >TOVA M        ---- Monoral screen ",
    "      >TOVA C        ---- Color   screen (default)  ",
    "      >TOVA M =8h    ---- Monoral screen ",
    "                         and output 'ESC[=8h' ",
    "      >TOVA C =14h   ---- Color   screen ",
    "                         and output 'ESC[=14h' ",
    "      >TOVA C \">1h\"  ---- Color   screen ",
    "                         and output 'ESC[>1h' ",
    "      >TOVA C m  2795606294  ---- Color   screen ",
    "                                     and output 'ESC[m' ",
    "                                     csr_define down=27;95d ",
    "                                     csr_define left=27;60d... ",
    "      >TOVA C m  -110081211  ---- Color   screen ",
    "                                     and output 'ESC[m' ",
    "                                     csr_define down=10d ",
    "                                     csr_define left=08d... ",
    "      >SET TOVA=C m 0080757772   ---- the arguments TOVA takes ",
    "                                     when it is given none ",
};

void show_usage() {
    for (const char* line : USAGE_LINES) put_line(line);
}

int16_t pair_value(const char* text) {
    int i = 0;
    while (i < 2 && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < 2 && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int16_t value = 0;
    while (i < 2 && text[i] >= '0' && text[i] <= '9') {
        value = static_cast<int16_t>(value * 10 + (text[i] - '0'));
        ++i;
    }
    return negative ? static_cast<int16_t>(-value) : value;
}

// Two characters a value; an odd last character is a value of its own and
// ends the reading, so nothing past the argument is read.
void parse_key_defs(const char* text, int8_t* defs) {
    int stored = 0;
    for (const char* p = text; *p != 0 && stored < KEY_DEF_COUNT; p += 2) {
        defs[stored++] = static_cast<int8_t>(pair_value(p) & 0xFF);
        if (p[1] == 0) return;
    }
}

bool allocate_tables() {
    pattern = static_cast<char*>(dos_alloc(PATTERN_CAPACITY));
    entry_table = static_cast<file_entry**>(dos_alloc(TABLE_SLOTS * sizeof(file_entry*)));
    if (pattern == nullptr || entry_table == nullptr) return false;
    for (int i = 0; i < TABLE_SLOTS; ++i) {
        entry_table[i] = static_cast<file_entry*>(dos_alloc(sizeof(file_entry)));
        if (entry_table[i] == nullptr) return false;
    }
    return true;
}

void refresh_pass() {
    clear_screen();
    set_color(7, 0);
    set_find_buffer();
    const int16_t last_index = read_directory(entry_table, pattern);
    dirs_to_front(entry_table, last_index);
    sort_dir_part(entry_table, last_index);
    sort_file_part(entry_table, last_index);
    draw_grid(entry_table, last_index);
    draw_command_bar();
    browse(entry_table, last_index, pattern);
}

// The arguments TOVA's environment variable holds, split as a command
// line is; room as for a DOS command tail.
constexpr size_t ENVIRONMENT_ARGS_CAPACITY = 128;
constexpr int ENVIRONMENT_MAX_ARGS = 3;

// Started with no argument, the program takes its arguments from the
// variable TOVA when it is set, as DIR takes its switches from DIRCMD: the
// wish to have the arrow keys, say, is given once.
static int arguments_from_environment(int argc, char*** argv) {
    static char text[ENVIRONMENT_ARGS_CAPACITY];
    static char storage[ENVIRONMENT_ARGS_CAPACITY + 1];
    static char* args[ENVIRONMENT_MAX_ARGS + 2];
    if (argc >= 2 || !dos_get_environment("TOVA", text, sizeof text)) return argc;
    args[0] = argc > 0 ? (*argv)[0] : nullptr;
    const int count = split_command_tail(text, text_length(text), storage, sizeof storage, args + 1,
                                         ENVIRONMENT_MAX_ARGS);
    args[count + 1] = nullptr;
    *argv = args;
    return count + 1;
}

void tova_main(int argc, char** argv) {
    dos_start(argc, argv);
    argc = arguments_from_environment(argc, &argv);
    if (!allocate_tables()) {
        static const char MESSAGE[] = "tova: not enough memory\r\n";
        dos_write_error(MESSAGE, sizeof MESSAGE - 1);
        dos_exit(2);
    }
    text_copy(init_seq, "\x1b[0m", sizeof init_seq);
    // A wish for no colours counts where the command line names no mode.
    if (argc < 2 && dos_no_color_asked()) color_mode = 0;
    if (argc >= 2) {
        const char first = argv[1][0];
        if (first == 'C' || first == 'c') {
            color_mode = 1;
        } else if (first == 'M' || first == 'm') {
            color_mode = 0;
        } else {
            show_usage();
            dos_exit(1);
        }
    }
    if (argc >= 3) {
        text_copy(line_buf, "\x1b[", sizeof line_buf);
        text_append(line_buf, argv[2], INIT_SEQ_CAPACITY);
        put_raw(line_buf);
        put_line_end();
        text_copy(init_seq, line_buf, sizeof init_seq);
    }
    if (argc >= 4) parse_key_defs(argv[3], key_defs);
    text_copy(pattern, "*.*", PATTERN_CAPACITY);
    for (;;) refresh_pass();
}
