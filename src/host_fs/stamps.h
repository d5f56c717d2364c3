// Stamps: a host time as DOS's date and time words.
#pragma once
#include <cstdint>

namespace host_fs {

// DOS date and time words of a host time (local time, clamped to 1980..2107).
void stamp_from_time(int64_t seconds, uint16_t* date, uint16_t* time);

}  // namespace host_fs
