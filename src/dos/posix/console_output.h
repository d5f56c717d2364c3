// The console's output path: one buffer, written out in one go before a
// read, before a child starts and at exit.
#pragma once
#include <stddef.h>

namespace console {

// Large enough for a whole screen with its colour sequences and the answer
// to a key, so that each of them reaches the terminal in one write.
constexpr size_t OUTPUT_CAPACITY = 64 * 1024;

void flush_output();

}  // namespace console
