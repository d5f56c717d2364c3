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
void pins_from_text(const char* text);

// The host name the latest listing showed under dos_name, in a folder other
// than except_dir; "" for none. A copy named by its source creates (or
// replaces) that host name, so the update compares with the file of it.
std::string pinned_host_name(const std::string& dos_name, const std::string& except_dir);

// The pin a name has in a folder: none, the pinned entry (found through
// the listed folder, and still there), or refused (the folder at that path
// is another now, or the pinned entry is no longer there).
enum class pin_verdict { none, held, refused };
// By DOS name, for lookups: *host_name gets the pinned entry's host name
// when held.
pin_verdict pinned_name(const std::string& host_dir, const std::string& dos_name, std::string* host_name);

// Pins an entry an exact search found and told of (the update's target,
// compared and judged older), beside the listing's pins, unless its name
// is pinned in that folder already: a command started on that verdict acts
// on that file or on none.
void pin_found(const std::string& host_dir, const std::string& dos_name, const std::string& host_name,
               const entry_info& entry);

// Whether a DOS name the latest listing showed in that folder no longer
// finds its file there: a lookup must then end with the refusal, never go
// on to another candidate, nor take the name as free for a new file.
bool name_refused(const std::string& host_dir, const std::string& dos_name);

}  // namespace host_fs
