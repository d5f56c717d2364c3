// Attributes, private to host_fs: whether a volume holds DOS attributes
// itself, as the short names of such a volume depend on it.
#pragma once
#include <string>

namespace host_fs {

// Whether the volume of a host entry, a link followed (a folder reached by
// a link is read where it lies), holds DOS attributes itself (NTFS:
// system.ntfs_attrib_be); asked of the file system once per mount.
bool volume_keeps_dos_attributes(const std::string& host_path);

}  // namespace host_fs
