// The look of text: one attribute sequence rewritten in place.
#pragma once
#include <stdint.h>

extern char sgr_template[8];
void set_color(int16_t colour, int16_t attribute);
void color_for_attr(uint8_t file_attr, int16_t attribute);
