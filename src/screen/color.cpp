#include "screen/color.h"

#include "base/text.h"
#include "dos/dos.h"
#include "screen/settings.h"

char sgr_template[8] = {27, '[', '0', ';', '3', '7', 'm', 0};

void set_color(int16_t colour, int16_t attribute) {
    sgr_template[2] = static_cast<char>('0' + attribute);
    if (color_mode != 0) {
        sgr_template[5] = static_cast<char>('0' + colour);
    } else {
        // Monochrome shows colour by attribute alone; yellow (directories)
        // adds underline.
        sgr_template[4] = colour == 3 ? '4' : sgr_template[2];
        sgr_template[5] = 'm';
        sgr_template[6] = 0;
    }
    put_raw(sgr_template);
}

void color_for_attr(uint8_t file_attr, int16_t attribute) {
    int16_t colour;
    if (file_attr == 0) {
        colour = 2;
    } else if (file_attr & ATTR_DIRECTORY) {
        colour = 3;
    } else if (file_attr & ATTR_SYSTEM) {
        colour = 1;
    } else if (file_attr & ATTR_HIDDEN) {
        colour = 6;
    } else if (file_attr & ATTR_READ_ONLY) {
        colour = 5;
    } else {
        colour = 7;
    }
    set_color(colour, attribute);
}
