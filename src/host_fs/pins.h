// Pins: names as they were shown. The latest listing pins each DOS name it
// returned to its host entry, and the folder to the path it was listed by;
// an exact name looked up later must find that same entry through that same
// folder, or nothing. Holds: making and dropping the pins, and handing them
// to a child (TOVA_PINS) and taking them from a parent.
#pragma once
#include <string>

#include "host_fs/attributes.h"

namespace host_fs {

void unpin_all();
void pin_listed(const std::string& host_dir, const std::string& dos_name, const std::string& host_name,
                const entry_info& entry);
// The text of TOVA_PINS for a child, and taking the text a parent handed on.
std::string pins_for_child();
// The host name the latest listing showed under dos_name, in a folder other
// than except_dir; "" for none. A copy named by its source creates (or
// replaces) that host name, so the update compares with the file of it.
std::string pinned_host_name(const std::string& dos_name, const std::string& except_dir);
void pins_from_text(const char* text);

}  // namespace host_fs
