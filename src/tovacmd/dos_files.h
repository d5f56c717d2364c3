// What a typed DOS path names on the host, found through host_fs, and the
// messages for what it cannot name.
#pragma once
#include "host_fs/attributes.h"
#include "host_fs/paths.h"
#include "host_fs/search.h"

#include <string>
#include <vector>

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
// case. dos_name is no device name
// (names_device is asked first).
std::string host_path_for(const std::string& dir_host, const std::string& dos_name,
                          const std::string& new_host_name = {});

bool entry_info_of(const std::string& host_path, host_fs::entry_info* info);
bool is_directory_entry(const host_fs::resolved& where);

// resolve_path for a search: a path that stands for a whole directory (a
// drive, a path ending in "\", an existing directory, "." or "..") is
// resolved as the search of all its files, "*.*". *search gets the text
// that was resolved.
dos_path resolve_search(const std::string& text, std::string* search);

bool same_host_entry(const std::string& a, const std::string& b);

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
// order: with wild cards only ordinary files, as DOS searches; an explicit
// name finds hidden and system files too, and so do wild cards with
// hidden_too (as ATTRIB searches). Directories never.
std::vector<found_file> find_files(const host_fs::resolved& where, bool hidden_too = false);
