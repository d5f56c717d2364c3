// What a typed DOS path names on the host, found through host_fs, and the
// messages for what it cannot name.
#pragma once
#include <string>
#include <vector>

#include "host_fs/attributes.h"
#include "host_fs/files.h"
#include "host_fs/paths.h"
#include "host_fs/search.h"
#include "tovacmd/folder_names.h"

// "X:" and nothing more, for any letter.
bool is_drive_only(const std::string& text);

// name_not_found: the directory is there, but the last name is none DOS
// can hold (a second dot, "*.*.*"): no file can match it. where then
// names that directory, with the name as given in last.
enum class path_status { ok, invalid_drive, path_not_found, name_not_found };

struct dos_path {
    host_fs::resolved where;
    path_status status = path_status::ok;
};
dos_path resolve_path(const std::string& text);
// The message for a path that names no drive, no directory or no possible
// file ("" for ok).
const char* path_status_message(path_status status);

// The host path of dos_name in dir_host: the existing entry with that DOS
// name, or else the entry it stands for: new_host_name when one is given
// (whether or not an entry has that host name), else dos_name in lower
// case; "" when the listing showed dos_name there for a file that is gone
// or replaced. dos_name is no device name (names_device is asked first).
std::string host_path_for(const std::string& dir_host, const std::string& dos_name,
                          const std::string& new_host_name = {});
// The same in a folder whose names the command read once; *exists tells
// whether the path may be an existing entry's (always, where the folder
// could not be read and each name was looked up alone).
std::string host_path_for(const folder_names& names, const std::string& dos_name, const std::string& new_host_name,
                          bool* exists);

bool entry_info_of(const std::string& host_path, host_fs::entry_info* info);
bool is_directory_entry(const host_fs::resolved& where);

// resolve_path for a search: a path that stands for a whole directory (a
// drive, a path ending in "\", an existing directory, "." or "..") is
// resolved as the search of all its files, "*.*". *search gets the text
// that was resolved.
dos_path resolve_search(const std::string& text, std::string* search);

bool same_host_entry(const std::string& a, const std::string& b);

// A folder held open while a command reads or changes many of its files
// (host_fs::entry_folder), so that it is found once, not once per file.
class held_folder {
public:
    explicit held_folder(const std::string& dir_host) { opened_ = host_fs::open_held_folder(dir_host, &folder_); }
    ~held_folder() { host_fs::close_held_folder(&folder_); }
    held_folder(const held_folder&) = delete;
    held_folder& operator=(const held_folder&) = delete;
    bool opened() const { return opened_; }
    const host_fs::entry_folder& folder() const { return folder_; }

private:
    host_fs::entry_folder folder_;
    bool opened_ = false;
};

struct found_file {
    std::string dos_name;
    std::string host_path;
    host_fs::entry_info info;
};
// Starts a search of the last component in its directory (the directory
// already found), leaving the pins as they were handed on.
host_fs::search_status search_first(const host_fs::resolved& where, uint8_t attr_mask, host_fs::search* search,
                                    host_fs::search_entry* entry);

// The files the last component matches in its directory, in directory
// order: only ordinary files, as DOS's COMMAND finds them for DEL, COPY
// and REN, whether named exactly or by wild cards; hidden and system files
// too with hidden_too (as ATTRIB searches). Directories never.
std::vector<found_file> find_files(const host_fs::resolved& where, bool hidden_too = false);
