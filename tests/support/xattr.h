// The DOS attributes Samba keeps in a user extended attribute, and whether
// a file system keeps such attributes at all.
#pragma once
#include <optional>
#include <string>

namespace support {

// The attribute's name; its value is a hex text such as "0x22".
inline constexpr char DOSATTRIB[] = "user.DOSATTRIB";

// Whether the file system under dir keeps user extended attributes: a
// probe file is given one and removed again.
bool keeps_user_xattrs(const std::string& dir);

// Where scratch trees keep user extended attributes: the temporary folder
// (TMPDIR, else /tmp), else the build folder the test binary runs from (a
// disk file system where /tmp may be a tmpfs that refuses them); "" when
// neither keeps them.
std::string xattr_scratch_base();

// The raw stored text, without following a link; "" when there is none.
std::string read_dosattrib(const std::string& path);
// Stores the text as it stands; false when the file system refuses.
bool write_dosattrib(const std::string& path, const std::string& text);
// The stored text as a number; nothing when there is none.
std::optional<unsigned> dosattrib_value(const std::string& path);

}  // namespace support
