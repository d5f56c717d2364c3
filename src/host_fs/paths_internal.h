// Walking DOS paths, private to host_fs: a path taken apart as the DOS
// kernel does before any directory is looked at, then walked directory by
// directory.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host_fs/drives_internal.h"

namespace host_fs {

// A DOS path as the kernel's parser takes it apart, before any directory
// is looked at: "/" separates like "\\", a doubled separator counts as one,
// "." components are dropped and each ".." takes away the name before it.
// False when DOS refuses the path: a network name (two separators in front),
// a name with a second dot or a character that ends a name, a drive letter
// that is none, or ".." above the root.
struct path_parts {
    int drive = -1;          // -1: the default drive
    bool from_root = false;  // a leading separator
    size_t ups = 0;          // ".." steps above the start, when not from the root
    std::vector<std::string> names;
    std::vector<std::string> typed;  // each of names as typed, before the cut to 8.3
    bool ends_open = false;          // empty, or ending in a separator or the drive
};
bool split_path(const std::string& dos_path, path_parts* out);
// The characters that end a name in DOS's parser.
constexpr const char* NAME_TERMINATORS = "\",;<=>[]|";
// Whether one component is a name DOS's parser takes whole: at most one
// dot ("." and ".." aside), none of NAME_TERMINATORS; after the extension
// only a separator or the end may follow.
bool name_part_valid(std::string_view part);

// Walks a DOS path as far as its last component. The directories walked
// must exist; `last` is "" when the path names a directory itself: it
// ends in a separator or names the root. A path whose last name a "." or
// ".." took away names that directory as an entry of its parent, as DOS's
// find first sees it: SUB\. names SUB.
// *last is the last name cut to 8.3; *exact_host, when given, the host
// name of the entry whose host name the typed last name spells exactly
// ("" for none): that entry is the one it names.
bool walk_path(const std::string& dos_path, int* drive, dir_steps* steps, std::string* last,
               std::string* exact_host = nullptr);
// Walks one directory component ("." and ".." included) from steps.
bool walk_component(int drive, dir_steps* steps, const std::string& component, const std::string& typed);

}  // namespace host_fs
