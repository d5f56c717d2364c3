// Large files that cost little disk, for copies that must still be under
// way when they are looked at.
#pragma once
#include <sys/types.h>

#include <string>

namespace support {

// A file of `size` bytes that holds `stretch` bytes of data at the start of
// every `every` bytes and holes between. A copy keeps the holes and so
// moves the data stretch by stretch: many steps, each soon seen.
bool write_striped_file(const std::string& path, off_t size, off_t every, size_t stretch);

}  // namespace support
