/*
 * Defines the line buffers that the commands share.
 */
#include "commands/line_buffers.h"

char line_buf[LINE_CAPACITY];
char param_buf[LINE_CAPACITY + 1];
char cmd_buf[CMD_CAPACITY];
