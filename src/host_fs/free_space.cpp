// Free space: what the host grants the user on a drive's file system
// (free_space.h).
#include "host_fs/free_space.h"

#include <sys/statvfs.h>

#include "host_fs/drives.h"
#include "host_fs/drives_internal.h"

namespace host_fs {

bool free_units(int drive, uint64_t* units, uint64_t* unit_size) {
    if (!drive_mapped(drive)) return false;
    struct statvfs fs;
    if (statvfs(current_host_dir(drive).c_str(), &fs) != 0 &&
        statvfs(host_dir_of(drive, dir_steps()).c_str(), &fs) != 0) {
        return false;
    }
    *units = static_cast<uint64_t>(fs.f_bavail);
    *unit_size = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    return true;
}

uint64_t free_bytes(int drive) {
    uint64_t units = 0;
    uint64_t unit_size = 0;
    return free_units(drive, &units, &unit_size) ? units * unit_size : 0;
}

}  // namespace host_fs
