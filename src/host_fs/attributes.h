// Attributes: the DOS bits, stamps, size and identity a host entry shows
// (entry_info, from one stat), and changing the bits, kept where Samba and
// Wine keep them or where an NTFS volume holds them itself.
#pragma once
#include <cstdint>
#include <string>

#include "host_fs/identity.h"

namespace host_fs {

// Attributes, stamps and size of a host entry.
struct entry_info {
    uint8_t attr = 0;  // DOS bits, archive included
    uint16_t date = 0;
    uint16_t time = 0;
    uint64_t size = 0;
    file_identity identity;  // of the entry itself, a link not followed
    file_identity target;    // of what a link points to; zero for any other entry
};
bool stat_entry(const std::string& host_path, const std::string& host_name, entry_info* info);
// Whether host mode bits mean read-only: no write bit for anyone.
bool mode_is_read_only(unsigned mode);
// Whether anything that holds read-only marks the file so: its mode, its
// user.DOSATTRIB record or its volume's own attribute word. host_path may
// name an open descriptor through /proc/self/fd.
bool held_read_only(const std::string& host_path);
// Sets read-only through the mode bits, hidden/system/archive through
// user.DOSATTRIB. False when the entry is missing or refuses.
bool set_attributes(const std::string& host_path, uint8_t attr);
// The same, only while the entry is still the one stat_entry found (that
// file, or the file a link found pointed to): false, changing nothing, for
// another that has taken its name since.
bool set_found_attributes(const std::string& host_path, const entry_info& found, uint8_t attr);

// Gives the file open on to_fd the DOS attributes stored for from_path
// (user.DOSATTRIB, in whatever form it was found), as a file that replaces
// another keeps them. True when there were none or they were given; where
// the file system refuses extended attributes there are none to give.
bool copy_stored_attributes(const std::string& from_path, int to_fd);

}  // namespace host_fs
