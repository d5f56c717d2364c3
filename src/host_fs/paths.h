// DOS paths found on the host: a path taken apart and walked to the entry
// it names (resolve), and the directory a search pattern reads
// (locate_search).
#pragma once
#include <string>

namespace host_fs {

// A DOS path taken apart and found on the host.
struct resolved {
    bool ok = false;  // drive mapped and every directory above the last component exists
    int drive = 0;
    std::string dir_host;   // host path of the directory that holds the last component
    std::string dir_dos;    // DOS path of that directory from the root, "" for the root
    std::string last;       // the last component as given (may hold wild cards), "" for none:
                            // a path ending in "\", "." or ".." names the directory dir_host
    std::string host_path;  // dir_host + "/" + host name when the last component names an existing entry;
                            // for a valid 8.3 name that matches nothing, the new entry in lower case;
                            // "" otherwise (wild cards, characters DOS refuses, or a lower-case
                            // name that a host entry holds already)
    bool exists = false;    // the last component names an existing entry (no wild cards)
};
resolved resolve(const std::string& dos_path);

// The directory a search pattern reads, its directories walked but its last
// component left to the scan, so a name without wild cards costs one pass.
struct search_dir {
    int drive = 0;
    std::string host_dir;  // the directory's host path
    bool is_root = false;  // the drive's root, which lists no "." and ".."
    std::string last;      // the last component as given, "" when the path names a directory
};
bool locate_search(const std::string& dos_pattern, search_dir* out);

}  // namespace host_fs
