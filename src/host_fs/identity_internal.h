// Identity, private to host_fs: a file's identity from what statx reports.
#pragma once
#include "host_fs/identity.h"

struct statx;

namespace host_fs {

// The identity statx reports (asked for STATX_INO and STATX_BTIME).
file_identity identity_from_statx(const struct statx& st);

}  // namespace host_fs
