#include "screen/settings.h"

int16_t color_mode = 1;
char init_seq[INIT_SEQ_CAPACITY];
int16_t show_info = 1;
