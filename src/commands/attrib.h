// The hidden and read-only bits of a batch.
#pragma once
#include <stdint.h>

uint8_t ask_attr_bits();
void set_file_attributes(const char* name, uint8_t attr_bits);
