// Files: opening, removing, renaming and replacing an entry, each done in
// the entry's folder on the file that was found (and pinned), never on
// another that took its name or its folder's path since.
#pragma once
#include <string>

#include "host_fs/exchange.h"
#include "host_fs/identity.h"

namespace host_fs {

// Opens an entry with open(2)'s flags and mode, relative to its folder.
// When the latest listing pinned the entry, the folder must be the listed
// one, the entry is opened without following a link, and the opened file
// must be the pinned one, or the open fails with ENOENT (ELOOP for a link
// swapped in). Only a link the listing showed is followed, for reading (or
// with O_PATH, to reach its file's attributes), and only to the file it led
// to then, and a link only to a file on a drive (EACCES otherwise). Every
// read or write of a file a command names goes through it.
int open_entry(const std::string& host_path, int flags, unsigned mode = 0);
// A folder held open for a command that works on many of its entries,
// opened and checked once as open_entry checks an entry's folder (the
// listed folder, where the listing showed it as an entry of its parent),
// readable where it allows it so that it can be synced: open_entry_in
// opens an entry in it as open_entry does, pins and all, without finding
// the folder again for each.
struct entry_folder {
    int fd = -1;
    std::string path;
    file_identity id;
    bool id_known = false;
};
bool open_held_folder(const std::string& dir_path, entry_folder* folder);
void close_held_folder(entry_folder* folder);
int open_entry_in(const entry_folder& folder, const std::string& host_name, int flags, unsigned mode = 0);
// Remove or rename an entry as open_entry opens one: relative to its
// folder (the listed one, where the latest listing pinned the name), and
// only while it is the entry found before (expected: the identity its stat
// gave), or the call fails with ENOENT. A rename gives the entry a new
// name in the same folder and never replaces a file that has it.
bool remove_entry(const std::string& host_path, const file_identity& expected);
bool rename_entry(const std::string& host_path, const file_identity& expected, const std::string& new_host_name);
// The same in a folder held open (open_held_folder), the entry given by
// its host name. rename_entry syncs the folder after the rename;
// rename_entry_in leaves that to the command, once for all its renames.
// The check an act on host_name in a folder held open makes: the entry's
// pin, if the latest listing pinned it (check->found is the caller's to
// fill). False (ENOENT) when the folder held is not the one listed at its
// path.
bool check_in_held_folder(const entry_folder& folder, const std::string& host_name, entry_check* check);
bool remove_entry_in(const entry_folder& folder, const std::string& host_name, const file_identity& expected);
bool rename_entry_in(const entry_folder& folder, const std::string& host_name, const file_identity& expected,
                     const std::string& new_host_name);
// Puts a complete file, open on temp_fd and named temp_name in the target's
// folder, in the target's place: over the target while it is the entry
// found before (*expected, and the pinned one where the latest listing
// showed it), or as a new entry when expected is null and nothing has that
// name now. False otherwise, the temporary file left where it is.
bool replace_entry(const std::string& host_path, const file_identity* expected, int temp_fd,
                   const std::string& temp_name);

}  // namespace host_fs
