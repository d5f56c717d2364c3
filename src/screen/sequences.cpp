#include "screen/sequences.h"

#include "base/text.h"
#include "screen/host_name_line.h"
#include "screen/settings.h"

void open_status_line() {
    put_raw(SEQ_STATUS_LINE);
    put_raw(SEQ_ATTR_OFF);
    put_raw(SEQ_ERASE_LINE);
    host_name_shown = false;
}

void clear_screen() {
    put_raw(init_seq);
    put_raw(SEQ_CLEAR);
    host_name_shown = false;
}
