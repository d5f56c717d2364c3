#include "startup/settings.h"

int16_t color_mode = 1;
char init_seq[INIT_SEQ_CAPACITY];
int8_t key_defs[KEY_DEF_COUNT];
int16_t show_info = 1;
char* pattern;
file_entry** entry_table;

char line_buf[LINE_CAPACITY];
char param_buf[LINE_CAPACITY + 1];
char cmd_buf[CMD_CAPACITY];
