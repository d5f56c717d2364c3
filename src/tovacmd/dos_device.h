// DOS's device names, which stand for the device in any directory and with
// any extension. The host has two of them: NUL (nothing) and CON (the
// console); the others name devices it lacks.
#pragma once
#include <string>

#include "tovacmd/file_open.h"

// Whether the last component of a DOS path is a device name; *device then
// is that device, its host path "" when the host has no such device.
bool names_device(const std::string& dos_path, named_file* device);
