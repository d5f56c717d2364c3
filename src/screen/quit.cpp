#include "screen/quit.h"

#include "dos/dos.h"
#include "screen/color.h"
#include "screen/sequences.h"

void quit_program() {
    set_color(7, 0);
    clear_screen();
    dos_exit(1);
}
