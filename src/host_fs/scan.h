// The scan: a host directory read in host order with the DOS name of each
// entry, unique in its directory and resting on the host names alone.
// Holds: the entry it hands on, the scan as a push (scan_directory) and as
// a pull (name_scan), and the two single questions built on it (the host
// entry of a DOS name, the DOS name of a host entry).
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace host_fs {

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
    // A scan whose every entry is kept anyway: one pass over the directory
    // with no bound on what it holds, rather than batch by batch.
    struct whole_t {};
    name_scan(const std::string& host_dir, bool is_root, const std::string& pattern, whole_t);
    name_scan(name_scan&&) noexcept;
    name_scan& operator=(name_scan&&) noexcept;
    ~name_scan();
    explicit operator bool() const { return state_ != nullptr; }
    // Fills the next matching entry; false at the end.
    bool next(dos_entry* entry);
    // With a pattern that matches every name, how many entries the folder
    // held when it was read ("." and ".." aside); false for another pattern.
    bool entries_when_all_match(size_t* count) const;
    // How many entries of the folder the pattern matches, "." and ".."
    // among them, counted without naming what a host name decides (see
    // naming/matched_count.h); false where the scan holds all it will give
    // already, or the volume's short names decide.
    bool entries_matching(size_t* count);

private:
    std::unique_ptr<scan_state> state_;
};

// The host entry whose DOS name is dos_name (case-insensitive), or "".
std::string lookup(const std::string& host_dir, const std::string& dos_name);

// The DOS name of one host entry of host_dir, "" when it has none (it does
// not exist, or its family has run out of hash values).
std::string dos_name_of(const std::string& host_dir, const std::string& host_name);

}  // namespace host_fs
