// The search: first/next over the entries a DOS pattern names, each handed
// back with all a find reports (DOS and host name, attributes, date, time,
// size, identity), the volume label among them when asked for. A listing
// pins what it finds, so that the names it showed keep naming those files.
// The host machine's find services and the interpreter both search through
// it.
#pragma once
#include <cstdint>
#include <string>

#include "host_fs/attributes.h"
#include "host_fs/paths.h"
#include "host_fs/scan.h"

namespace host_fs {

// What a search found.
struct search_entry {
    std::string dos_name;   // "NAME.EXT"; the label as a find shows it (MYLONGLABEL as "MYLONGLA.BEL")
    std::string host_name;  // "" for the label
    std::string host_path;  // the entry's host path; the directory's own for "." and the label
    entry_info info;        // "." and ".." are plain directories, the label plain ATTR_VOLUME
};

// read_failed: the directory is there but could not be read (no
// descriptor or memory left, a failing disk); error() tells why.
enum class search_status { found, no_more, path_not_found, read_failed };

// Whether a search replaces the pins. A search that shows names to the user
// (the machine's find services) is a listing when its pattern holds wild
// cards: it replaces the pins with the entries it finds. The interpreter
// acts within the pins it was handed and never replaces them.
enum class search_pins { listing, kept };

class search {
public:
    // Starts a search of a DOS pattern ("C:\\SUB\\*.TXT") and gives its
    // first entry. As DOS: hidden, system and directory entries only when
    // attr_mask asks for them; the label only in a drive's root when it asks
    // for ATTR_VOLUME, and nothing else when it asks for that alone.
    // no_more when the pattern names a directory itself or nothing matches;
    // path_not_found when its directories, or the directory's reading, fail.
    search_status first(const std::string& dos_pattern, uint8_t attr_mask, search_pins pins, search_entry* entry);
    // The same from a directory already located.
    search_status first(const search_dir& place, uint8_t attr_mask, search_pins pins, search_entry* entry);
    // For a search whose every entry is kept (a command's list of the
    // files it acts on): the directory is read in one pass, however large,
    // rather than batch by batch. Asked for before first.
    void in_one_pass() { one_pass_ = true; }
    // The next entry; false at the end, which ends the search.
    bool next(search_entry* entry);
    // How many entries next would still give (the label not counted), and
    // the search ended: for a listing that shows only its first entries and
    // says how many match. Nothing a find reports is read of them unless
    // the attribute mask needs it, and nothing is pinned.
    uint32_t count_rest();
    // Ends the search: next finds nothing more.
    void end();
    // The errno of the reading that failed, for read_failed.
    int error() const { return error_; }

private:
    name_scan scan_;
    std::string dir_host_;
    std::string path_prefix_;  // the directory's host path and "/"
    uint8_t mask_ = 0;
    std::string label_;  // the label entry still to give, in its find form
    bool listing_ = false;
    bool pins_found_ = false;  // an exact search that shows names: what it finds is pinned beside the listing
    int error_ = 0;
    bool one_pass_ = false;
    bool is_root_ = false;
    std::string last_;     // the pattern's last component
    uint32_t handed_ = 0;  // entries next has given, the label not counted
};

}  // namespace host_fs
