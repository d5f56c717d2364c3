// The names of one folder a command gives many names in (COPY's target,
// REN's folder), read once for the whole command rather than once for each
// file, and kept true as the command adds and takes away names.
#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>

class folder_names {
public:
    // Reads the folder once; false when it cannot be read (a folder that
    // may be written but not listed), when the names are not known.
    bool read(const std::string& dir_host);
    bool known() const { return known_; }
    const std::string& dir_host() const { return dir_host_; }
    // The host name of the entry with that DOS name, "" for none, as an
    // exact lookup finds it; *refused when the listing the command was
    // handed showed that name for a file that is no longer there
    // (host_fs::name_refused).
    std::string host_name_of(const std::string& dos_name, bool* refused) const;
    // Whether an entry has that host name, whatever its DOS name.
    bool host_name_taken(const std::string& host_name) const;
    // What the command did: an entry made or renamed to a name, one gone.
    void added(const std::string& dos_name, const std::string& host_name);
    void removed(const std::string& dos_name);

private:
    std::string dir_host_;
    bool known_ = false;
    std::unordered_map<std::string, std::string> by_dos_name_;  // upper-case DOS name -> host name
    std::unordered_set<std::string> host_names_;
};
