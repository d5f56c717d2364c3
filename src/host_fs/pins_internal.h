// Pins, private to host_fs: the pin record, the check an exact name looked
// up must pass, and the checks an act in a folder makes against the pins.
#pragma once
#include <cstdint>
#include <string>

#include "host_fs/exchange.h"
#include "host_fs/identity.h"

namespace host_fs {

// One name the latest listing showed: its folder (a place in the pins'
// table of folders), its DOS and host names, the entry and what a listed
// link led to (zero for a file).
struct pin {
    uint32_t folder;
    std::string dos_name;
    std::string host_name;
    file_identity entry;
    file_identity target;
};

// Whether the pin of dos_name in host_dir, if any, holds the entry at
// host_path: found through the listed folder, and the listed entry.
bool pin_holds(const std::string& host_dir, const std::string& dos_name, const std::string& host_path);

// Finds the pin of host_name in the folder found at dir_path (dir its
// identity when dir_known), if any; false (ENOENT) when the path leads to
// another folder than the one listed.
bool pin_in_folder(const std::string& dir_path, bool dir_known, const file_identity& dir, const std::string& host_name,
                   const pin** wanted);

// Opens a folder to act in: readable where it allows it, so that a rename
// in it can be synced (a folder that may only be searched is reached all
// the same), and only when it is the folder the listing showed. -1 (errno
// set) when there is none, or ENOENT when a listed folder's name leads to
// another folder now.
int open_listed_folder(const std::string& dir_path, file_identity* dir, bool* dir_known);

// Opens the folder of host_path to act in, and finds the pin of the entry's
// name, if any. -1 (errno set) when there is no folder, or when the path
// leads to another folder than the one listed.
int open_folder_of(const std::string& host_path, std::string* host_name, const pin** wanted);

// The check an act makes of the entry found before: that identity, and
// the pinned one where the listing pinned the name (wanted, or null).
entry_check check_of(const file_identity& expected, const pin* wanted);

}  // namespace host_fs
