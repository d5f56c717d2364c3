// Stamps: a host time as DOS's date and time words (stamps.h).
#include "host_fs/stamps.h"

#include <ctime>

#include "dos_vocabulary/dos_types.h"

namespace host_fs {

void stamp_from_time(int64_t seconds, uint16_t* date, uint16_t* time) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    bool known = localtime_r(&t, &local) != nullptr;
    const int year = known ? local.tm_year + 1900 : static_cast<int>(DOS_FIRST_YEAR);
    if (!known || year < static_cast<int>(DOS_FIRST_YEAR)) {
        *date = dos_date_word(DOS_FIRST_YEAR, 1, 1);
        *time = 0;
        return;
    }
    if (year > static_cast<int>(DOS_LAST_YEAR)) {
        *date = dos_date_word(DOS_LAST_YEAR, 12, 31);
        *time = dos_time_word(23, 59, 58);
        return;
    }
    *date = dos_date_word(static_cast<unsigned>(year), static_cast<unsigned>(local.tm_mon + 1),
                          static_cast<unsigned>(local.tm_mday));
    // A leap second (60) still fits the two-second field.
    *time = dos_time_word(static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                          static_cast<unsigned>(local.tm_sec));
}

}  // namespace host_fs
