// DOS's device names, which stand for the device in any directory and with
// any extension. The host has two of them: NUL (nothing) and CON (the
// console); the others name devices it lacks.
#pragma once
#include <string>

// Whether the last component of a DOS path is a device name; *host_path
// gets the device's host path, "" when the host has no such device.
bool names_device(const std::string& dos_path, std::string* host_path);
// Whether a host path is one that names_device gives.
bool is_device_host_path(const std::string& host_path);
