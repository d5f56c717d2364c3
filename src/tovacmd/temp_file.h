// The temporary file a write fills beside its target before it takes the
// target's place. It is made in the target's folder, opened once, and every
// step after is relative to that folder's descriptor. Where the file system
// allows it the file has no name until it is complete; a named one is
// removed if the process is ended by a signal, and one left by a process
// killed outright is removed by the next command in that folder once that
// process's claim on the folder is gone (host_fs/leftovers.h).
#pragma once
#include <sys/types.h>

#include <string>

struct temp_file {
    int dir_fd = -1;   // the folder, owned by whoever opened it
    int fd = -1;       // the file, open for writing
    std::string name;  // "" while it is unnamed
};

// From now on a signal that ends the interpreter first ends the program it
// runs and removes its named temporary file, then ends it as it would
// have.
void set_ending_handlers();

// Makes an empty temporary file with that mode in the folder open on dir_fd.
bool open_temp(int dir_fd, mode_t mode, temp_file* temp);
// Gives an unnamed temporary file its hidden name, ready for the rename;
// from then on a terminating signal removes it.
bool name_temp(temp_file* temp);
// After the rename: the name is the target's now, nothing to remove.
void temp_placed(temp_file* temp);
// Closes the file and removes its name, if any; errno is kept.
void discard_temp(temp_file* temp);
