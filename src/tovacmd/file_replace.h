// Writing a file so that nobody ever sees it half written: the content goes
// to a temporary file beside the target, which replaces the target by a
// rename only once it is complete and on disk. A copy killed half way
// leaves the old target whole.
#pragma once
#include "host_fs/exchange.h"
#include "tovacmd/file_open.h"
#include "tovacmd/temp_file.h"

#include <sys/stat.h>

#include <string>
#include <vector>

enum class replace_result { ok, source_missing, source_denied, target_denied, target_failed, disk_full };

struct replace_request {
    std::vector<named_file> sources;  // concatenated in order
    named_file target;                // existing or new
    bool keep_stamp = false;          // give the target the first source's modification time
};
replace_result replace_file(const replace_request& request);

// The folder of a target, opened once for all the steps of a write, and
// what the target was when it was looked at.
struct target_folder {
    int fd = -1;
    std::string name;  // the target's host name in it
    std::string path;  // the target's host path
    bool replacing = false;
    struct stat target_info {};
    host_fs::entry_check check;  // the target looked at, and its pin
    target_folder() = default;
    target_folder(const target_folder&) = delete;
    target_folder& operator=(const target_folder&) = delete;
    ~target_folder() { close(); }
    void close();
};
// False with errno when the folder is not the one the listing showed.
bool open_target_folder(const std::string& host_path, target_folder* folder);
// The mode of the file that takes the target's place: the replaced
// target's, or for a new file the system's for new files with the given
// execute bits.
mode_t mode_for_target(const target_folder& folder, mode_t execute_bits);
// Puts the complete temporary file in the target's place as COPY does: it
// takes what the replaced target had (owner, group, mode, DOS attributes),
// the stamp of stamp_from when given, is synced, and replaces the target
// only while it is the file looked at; the folder is synced after.
replace_result finish_temp(const target_folder& folder, mode_t mode, const struct stat* stamp_from, temp_file* temp);
