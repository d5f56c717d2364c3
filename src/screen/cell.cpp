#include "screen/cell.h"

#include "base/shown_text.h"
#include "base/text.h"
#include "screen/color.h"
#include "screen/format.h"
#include "screen/sequences.h"
#include "screen/settings.h"

// One work buffer takes each field in turn.
constexpr int WORK_CAPACITY = 20;
static_assert(ATTR_TEXT_CAPACITY <= WORK_CAPACITY && DATE_TEXT_CAPACITY <= WORK_CAPACITY &&
                  TIME_TEXT_CAPACITY <= WORK_CAPACITY && SIZE_TEXT_CAPACITY <= WORK_CAPACITY,
              "every field fits the work buffer");

static void draw_info_line(const file_entry* e) {
    char work[WORK_CAPACITY];
    set_color(7, 0);
    put_raw(SEQ_INFO_ATTR);
    attr_letters(e->attr, work);
    put_raw(work);
    put_raw(SEQ_INFO_AREA);
    format_date(e->date, work);
    put_raw(work);
    put_raw(SEQ_INFO_TIME);
    format_time(e->time, work);
    put_raw(work);
    put_raw(SEQ_INFO_SIZE);
    format_size(static_cast<int64_t>(e->size), work);
    put_raw(work);
}

void draw_cell(file_entry** table, int16_t index, int16_t mode) {
    const file_entry* e = table[index];
    put_raw(SEQ_SAVE);
    if (show_info != 0) draw_info_line(e);
    put_raw(SEQ_RESTORE);
    // A selected cell keeps its look while the cursor passes.
    if (e->mark == MARK_SELECTED && mode != CELL_SELECTED) return;
    put_raw(SEQ_SAVE);
    if (mode == CELL_SELECTED) {
        set_color(7, 7);
    } else {
        color_for_attr(e->attr, mode);
    }
    put_shown(e->name, NAME_WIDTH);
    put_raw(SEQ_RESTORE);
}
