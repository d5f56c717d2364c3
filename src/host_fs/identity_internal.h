// Identity, private to host_fs: a file's identity from what statx reports,
// from a path, and from a descriptor.
#pragma once
#include <string>

#include "host_fs/identity.h"

struct statx;

namespace host_fs {

// The identity statx reports (asked for STATX_INO and STATX_BTIME).
file_identity identity_from_statx(const struct statx& st);

// The identity of the file at path, a last link followed when follow.
bool identity_of(const std::string& path, file_identity* id, bool follow);
// The identity of the file open on fd.
bool identity_of_fd(int fd, file_identity* id);

}  // namespace host_fs
