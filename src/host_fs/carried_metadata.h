// What a file that replaces another takes from it, so that apart from its
// content, its stamps and its archive bit it is the file it was: owner and
// group (where the process may set them), permission bits, POSIX ACLs
// (which travel as the system.posix_acl_* attributes), every extended
// attribute the process can read, NTFS's creation time and the DOS
// attributes wherever they are kept. The volume's short name goes with the
// name, after the rename (short_names.h).
#pragma once
#include <sys/stat.h>

#include <string>

namespace host_fs {

// Gives the file open on new_fd (writable, and the process's own to
// change: made with its owner's bits alone) what the file open on old_fd
// (readable; old its stat) holds, but for the permission bits, which the
// caller gives last (old.st_mode), after the attributes it writes itself,
// so that the file gives nobody more than the old one did meanwhile. False
// with errno when something cannot be given, *what then naming it: a
// replace that would keep less is refused.
bool carry_over_metadata(int old_fd, const struct stat& old, int new_fd, std::string* what);

}  // namespace host_fs
