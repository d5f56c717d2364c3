// The host's file system as the DOS machine shows it: drives mapped onto
// host folders, a current directory per drive, 8.3 names with stable
// aliases, attributes and stamps. Shared by tova's host layer and tovacmd,
// so that both resolve DOS names and drives the same way.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host_fs {

constexpr int DRIVE_COUNT = 26;

// Reads TOVA_DRIVES, TOVA_CURDIRS (the drive state a parent hands to a
// child, see curdirs_for_child) and the host working directory. Called once
// at start; may be called again by tests after changing the environment.
void init_from_environment();
// The first TOVA_DRIVES entry the last init could not take (malformed, or
// naming no folder), said in one line; "" when every entry was taken. The
// programs refuse to start on one, as a drive of it would be wrong.
const std::string& drives_setup_fault();

// Whether the host working directory lies deeper than the host's path limit
// (PATH_MAX), where no path to it can be formed: a program must not start
// there, as it would act in another folder. The limit is set in *limit.
bool working_dir_out_of_reach(long* limit);

// 0 = A:. A drive that is not mapped is refused (false), leaving the state.
int default_drive();
bool set_default_drive(int drive);
bool drive_mapped(int drive);
std::string drive_label(int drive);  // "" when the mapping gives none

// The current directory of a drive as DOS shows it, cut to 63 characters as
// "...\" and the last components that fit.
std::string current_dir_shown(int drive);
std::string current_host_dir(int drive);  // the host path of it

// Changes the current directory of the drive named in path (or the default
// drive). Keeps the host working directory on the default drive's.
bool change_dir(const std::string& dos_path);

// The text of TOVA_CURDIRS for a child: "D;C:\\WORK;D:\\" (default drive,
// then every mapped drive with its current directory).
std::string curdirs_for_child();

// The environment a child program gets: this one's, with the drive state
// (TOVA_CURDIRS) and the names as they were shown (TOVA_PINS) as they stand
// now, so that a child interpreter acts on the entries this process showed.
std::vector<std::string> child_environment();

// The drive a letter names in either case (0 = A:), -1 for no letter.
int drive_number(char letter);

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

// One entry of a host directory with its DOS name.
struct dos_entry {
    std::string host_name;
    std::string dos_name;  // "NAME.EXT", unique in its directory
};

// Streams a directory in host order with DOS names, calling visit for each
// entry that matches the DOS pattern (last component only) until it returns
// false. Memory stays flat whatever the directory's size.
void scan_directory(const std::string& host_dir, bool is_root, const std::string& pattern,
                    const std::function<bool(const dos_entry&)>& visit);

// The same as a pull, one entry at a time. A scan whose pattern is no DOS
// pattern or whose directory cannot be read is false and gives nothing.
struct scan_state;
class name_scan {
public:
    name_scan() noexcept;
    name_scan(const std::string& host_dir, bool is_root, const std::string& pattern);
    name_scan(name_scan&&) noexcept;
    name_scan& operator=(name_scan&&) noexcept;
    ~name_scan();
    explicit operator bool() const { return state_ != nullptr; }
    // Fills the next matching entry; false at the end.
    bool next(dos_entry* entry);

private:
    std::unique_ptr<scan_state> state_;
};

// The host entry whose DOS name is dos_name (case-insensitive), or "".
std::string lookup(const std::string& host_dir, const std::string& dos_name);

// DOS pattern match of one name against one pattern component ("*.*").
bool pattern_matches(const std::string& pattern, const std::string& dos_name);

bool has_wild_cards(std::string_view text);

// Text with its ASCII letters in upper or in lower case, as DOS folds names;
// other bytes unchanged.
std::string upper_text(std::string_view text);
std::string lower_text(std::string_view text);

// Whether the pattern matches every name, as "*.*" does.
bool matches_every_name(const std::string& pattern);

// One field of a name or pattern (base or extension) as DOS expands it:
// "*" spread into "?" up to width, cut at width. Writes at most width
// characters to out and gives their number.
size_t expand_field(std::string_view field, char* out, size_t width);

// Whether text upper-cases to a valid 8.3 name a file may carry (a device
// name, with any extension, may not).
bool valid_83(std::string_view name);
// Whether the name, whatever its case and extension, is one of DOS's device
// names (CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3, CLOCK$).
bool is_device_name(std::string_view name);

// Which file an entry is: device, inode and birth time (0 where the file
// system keeps none, as an inode number alone is soon reused).
struct file_identity {
    uint64_t dev = 0;
    uint64_t ino = 0;
    uint64_t born = 0;  // nanoseconds
    bool operator==(const file_identity&) const = default;
};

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

// Free bytes the host grants the user on the drive's file system.
uint64_t free_bytes(int drive);
// The same as the file system counts it: units free to the user and the
// size of one unit. False when the drive is not mapped or cannot be asked.
bool free_units(int drive, uint64_t* units, uint64_t* unit_size);

// Names as they were shown: the latest listing pins each DOS name it
// returned to its host entry, and the folder to the path it was listed by;
// an exact name looked up later must find that same entry through that same
// folder, or nothing. Children get the pins in TOVA_PINS.
void unpin_all();
void pin_listed(const std::string& host_dir, const std::string& dos_name, const std::string& host_name,
                const entry_info& entry);
std::string pins_for_child();
// Opens an entry with open(2)'s flags and mode, relative to its folder.
// When the latest listing pinned the entry, the folder must be the listed
// one, the entry is opened without following a link, and the opened file
// must be the pinned one, or the open fails with ENOENT (ELOOP for a link
// swapped in). Only a link the listing showed is followed, for reading (or
// with O_PATH, to reach its file's attributes), and only to the file it led
// to then. Every read or write of a file a command
// names goes through it.
int open_entry(const std::string& host_path, int flags, unsigned mode = 0);
// Which file an entry is, a link not followed.
bool entry_identity(const std::string& host_path, file_identity* id);
// Remove or rename an entry as open_entry opens one: relative to its
// folder (the listed one, where the latest listing pinned the name), and
// only while it is the entry found before (expected: the identity its stat
// gave), or the call fails with ENOENT. A rename gives the entry a new
// name in the same folder and never replaces a file that has it.
bool remove_entry(const std::string& host_path, const file_identity& expected);
bool rename_entry(const std::string& host_path, const file_identity& expected, const std::string& new_host_name);
// Puts a complete file, open on temp_fd and named temp_name in the target's
// folder, in the target's place: over the target while it is the entry
// found before (*expected, and the pinned one where the latest listing
// showed it), or as a new entry when expected is null and nothing has that
// name now. False otherwise, the temporary file left where it is.
bool replace_entry(const std::string& host_path, const file_identity* expected, int temp_fd,
                   const std::string& temp_name);

// DOS date and time words of a host time (local time, clamped to 1980..2107).
void stamp_from_time(int64_t seconds, uint16_t* date, uint16_t* time);

}  // namespace host_fs
