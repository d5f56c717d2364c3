// Identity: which file an entry is, so that an act meets the file that was
// found and no other that took its name since.
#pragma once
#include <cstdint>
#include <string>

namespace host_fs {

// Which file an entry is: device, inode and birth time (0 where the file
// system keeps none, as an inode number alone is soon reused).
struct file_identity {
    uint64_t dev = 0;
    uint64_t ino = 0;
    uint64_t born = 0;  // nanoseconds
    bool operator==(const file_identity&) const = default;
};

// Which file an entry is, a link not followed.
bool entry_identity(const std::string& host_path, file_identity* id);

// Which file the entry name of the folder open on dir_fd is, a link not
// followed.
bool identity_at(int dir_fd, const std::string& name, file_identity* id);

}  // namespace host_fs
