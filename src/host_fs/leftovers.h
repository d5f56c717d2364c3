// What a command has of its own in a folder while it acts there: a
// temporary file, an entry held aside under a private name while it is
// checked, a parking folder. Each has a name no one can guess (random),
// and a held entry's name carries the name it is to go back to, so that
// whatever ends the command (SIGKILL, a crash) the next command in the
// folder can put it back. Whether the owner still runs is known by a lock:
// every command that makes such names in a folder holds a shared flock(2)
// on the folder until it ends (the kernel drops it with the process, in
// any pid namespace, for any user); a command that gets the lock
// exclusively knows that nobody else is acting there, and puts back what
// ended ones left.
#pragma once
#include <string>

namespace host_fs {

// Takes this process's claim on the folder open on dir_fd (once per
// folder and process) before it makes anything of its own there; where no
// live command holds a claim, first puts back what ended commands left.
void claim_folder(int dir_fd);
// Only the putting back, where no live command holds a claim: for a
// command that may make nothing there, so that it keeps no descriptor.
void sweep_folder(int dir_fd);

// A name for a temporary file, removed where its owner has ended.
std::string temporary_name();
// A name for an entry held aside, put back under original where its owner
// has ended; "" when original is too long to be carried in it.
std::string held_name(const std::string& original);
// A name for an entry held aside that a replace is about to take the
// place of: put back under original where that name is free, else
// removed (the replace was done).
std::string replaced_name(const std::string& original);
// A name for a parking folder: what it holds goes back into its parent
// under the names it has there.
std::string parking_name();

// Gives the entry from (in from_dir) the name to (in to_dir), never over
// an entry that has it: by a rename that replaces nothing, else by a link
// and the old name's removal. False with EEXIST when to is taken.
bool move_no_replace(int from_dir, const std::string& from, int to_dir, const std::string& to);
// Renames from to a name of this process's own (one of the above) in the
// same folder: where the file system cannot rename without replacing, by
// a plain rename, which can replace nothing since nobody knows the name.
// Needs no room on the volume, so an entry can be held on a full one.
bool move_to_private(int dir_fd, const std::string& from, const std::string& to);

}  // namespace host_fs
