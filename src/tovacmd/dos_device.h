// DOS's device names, which stand for the device in any directory and with
// any extension: NUL (nothing) and CON (the console).
#pragma once
#include <string>

// The host path of the device a DOS path names, "" when it names none.
std::string device_host_path(const std::string& dos_path);
