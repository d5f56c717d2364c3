// The DOS drive, directory, free-space and attribute services on the host,
// over the host file system as host_fs shows it.
#include <cerrno>
#include <cstring>

#include "dos/dos.h"
#include "dos_errors.h"
#include "dos_vocabulary/dos_errors.h"
#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/drives.h"
#include "host_fs/free_space.h"
#include "host_fs/paths.h"

namespace {

constexpr size_t CURRENT_DIR_SIZE = 64;

// 0 = the default drive, 1 = A:, as functions 47h and 36h count.
int host_drive_number(uint8_t drive) { return drive == 0 ? host_fs::default_drive() : drive - 1; }

}  // namespace

uint8_t dos_get_default_drive() { return static_cast<uint8_t>(host_fs::default_drive()); }

void dos_set_default_drive(uint8_t drive) { host_fs::set_default_drive(drive); }

int dos_get_current_dir(uint8_t drive, char* path64) {
    int number = host_drive_number(drive);
    if (!host_fs::drive_mapped(number)) return DOS_INVALID_DRIVE;
    std::string shown = host_fs::current_dir_shown(number);
    size_t length = shown.size() < CURRENT_DIR_SIZE ? shown.size() : CURRENT_DIR_SIZE - 1;
    std::memcpy(path64, shown.data(), length);
    path64[length] = '\0';
    return 0;
}

int dos_change_dir(const char* path) { return host_fs::change_dir(path) ? 0 : DOS_PATH_NOT_FOUND; }

int dos_get_free_space(uint8_t drive, dos_disk_space* space) {
    uint64_t units = 0;
    uint64_t unit_size = 0;
    if (!host_fs::free_units(host_drive_number(drive), &units, &unit_size)) return DOS_INVALID_DRIVE;
    space->sectors_per_cluster = 1;
    space->bytes_per_sector = static_cast<uint32_t>(unit_size);
    space->free_clusters = units;
    return 0;
}

int dos_get_attributes(const char* name, uint16_t* attr) {
    host_fs::resolved r = host_fs::resolve(name);
    if (!r.ok) return DOS_PATH_NOT_FOUND;
    if (!r.exists) return DOS_FILE_NOT_FOUND;
    host_fs::entry_info info;
    if (!host_fs::stat_entry(r.host_path, host::base_name(r.host_path), &info))
        return dos_error_of(errno, DOS_ACCESS_DENIED);
    *attr = info.attr;
    return 0;
}

int dos_set_attributes(const char* name, uint16_t attr) {
    host_fs::resolved r = host_fs::resolve(name);
    if (!r.ok) return DOS_PATH_NOT_FOUND;
    if (!r.exists) return DOS_FILE_NOT_FOUND;
    // As DOS: the volume-label and directory bits cannot be given.
    if (attr & (ATTR_VOLUME | ATTR_DIRECTORY)) return DOS_ACCESS_DENIED;
    return host_fs::set_attributes(r.host_path, static_cast<uint8_t>(attr)) ? 0
                                                                            : dos_error_of(errno, DOS_ACCESS_DENIED);
}
