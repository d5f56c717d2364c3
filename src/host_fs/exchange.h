// Acts that hold the identity they checked. A name is only a name: between
// a check of the file it holds and an act on it by name, another file may
// take it. So each act moves the entry first, in the folder opened once
// (to a private name, or by exchange with a new file), checks the identity
// of what it moved, and then finishes or puts the entry back. Where the
// kernel or the file system lacks the call that makes this possible, the
// act is refused rather than done by name.
#pragma once
#include <string>

#include "host_fs/attributes.h"
#include "host_fs/identity.h"

namespace host_fs {

// What an act must find: the entry looked at before and, where the latest
// listing pinned the name, the pinned one (the same, or the act is off).
struct entry_check {
    file_identity found;
    bool pinned = false;
    file_identity pin;
};

// Opens the folder that holds host_path to act in it (readable where the
// folder allows, for the sync after a rename), and fills *check's pin for
// the entry's name. -1 with errno ENOENT when the folder at that path is
// not the listed one, or when the folder is itself a listed entry of its
// parent and is another folder now.
int open_entry_folder(const std::string& host_path, std::string* host_name, entry_check* check);

// Removes name in the folder open on dir_fd only when it is the entry the
// check wants; ENOENT otherwise, and nothing is changed.
bool remove_checked(int dir_fd, const std::string& name, const entry_check& check);
// Renames name to new_name in the same folder, never over an entry that
// has new_name, and only when it is the entry the check wants; EEXIST when
// new_name is taken.
bool rename_checked(int dir_fd, const std::string& name, const entry_check& check, const std::string& new_name);
// Puts the complete temporary file temp_name (open on temp_fd) in the
// place of name: by exchange, kept only when the file it displaced is the
// one the check wants (the displaced file is then removed), else undone;
// with check null, only where nothing has that name. ENOENT when the
// target is not the one checked or a name was taken meanwhile.
bool replace_checked(int dir_fd, const std::string& name, const entry_check* check, int temp_fd,
                     const std::string& temp_name);

// Writes what the folder holds (a rename in it) to the disk; false only
// when the disk refused it, not where the folder cannot be synced.
bool sync_folder(int dir_fd);

}  // namespace host_fs
