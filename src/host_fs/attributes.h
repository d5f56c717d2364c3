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
// Whether host mode bits mean read-only, on a file without a Samba record:
// the owner has no write bit.
bool mode_is_read_only(unsigned mode);
// Whether what holds read-only marks the file so: its user.DOSATTRIB
// record, else its mode; on NTFS the volume's own attribute word or a
// record kept there. host_path may name an open descriptor through
// /proc/self/fd.
bool held_read_only(const std::string& host_path);
// Sets read-only, hidden, system and archive where they are kept (the
// record, the volume's word; read-only of a file without a record in its
// mode). False when the entry is missing or refuses.
bool set_attributes(const std::string& host_path, uint8_t attr);
// The same, only while the entry is still the one stat_entry found (that
// file, or the file a link found pointed to): false, changing nothing, for
// another that has taken its name since.
bool set_found_attributes(const std::string& host_path, const entry_info& found, uint8_t attr);

// Gives the file open on to_fd the DOS attributes stored for from_path
// (the volume's word, user.DOSATTRIB in whatever form it was found), as a
// file that replaces another keeps them; where there is no record, one
// that keeps the creation time smbd showed for the old file (its birth
// time). True when there were none or they were given; where the file
// system refuses extended attributes there are none to give.
bool copy_stored_attributes(const std::string& from_path, int to_fd);

// Sets archive on the file open on fd where its attributes are kept, as
// DOS does on every file it writes or creates, so that smbd and Windows
// see it: the record's other bits and fields stay, a file without one
// gets the hex text (on NTFS only the volume's word, and a record kept
// there). True where extended attributes are refused.
bool mark_archive(int fd);

}  // namespace host_fs
