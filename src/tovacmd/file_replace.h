// Writing a file so that nobody ever sees it half written: the content goes
// to a temporary file beside the target, which replaces the target by a
// rename only once it is complete and on disk. A copy killed half way
// leaves the old target whole.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

#include "host_fs/exchange.h"
#include "host_fs/files.h"
#include "tovacmd/file_open.h"
#include "tovacmd/temp_file.h"

// not_kept: the replaced target holds what the new file cannot be given
// (an ACL, an extended attribute, its group), so it is left as it was.
enum class replace_result {
    ok,
    source_missing,
    source_denied,
    target_denied,
    target_failed,
    disk_full,
    not_kept,
    no_descriptors,  // the process may open no more files
    no_memory,
};
// What a write says of the result ("" for ok).
const char* replace_message(replace_result result);

// The new files one command makes in one folder, which it holds open
// (checked as the listed one, host_fs::open_held_folder): each is made
// there complete under its name (never over a name taken since), and all
// are put on disk together once, before the command reports success,
// rather than one sync each. A file it replaces is synced before the
// rename, as ever.
class new_files_folder {
public:
    new_files_folder() = default;
    new_files_folder(const new_files_folder&) = delete;
    new_files_folder& operator=(const new_files_folder&) = delete;
    ~new_files_folder();
    // False when the folder cannot be opened (then each file is made and
    // synced on its own).
    bool open(const std::string& dir_host);
    int fd() const { return folder_.fd; }
    const std::string& path() const { return folder_.path; }
    const host_fs::entry_folder& held() const { return folder_; }
    // A new file made in the folder, open on file_fd, which it takes.
    void made(int file_fd);
    // Puts every new file and the folder's entries on disk.
    replace_result sync();

private:
    host_fs::entry_folder folder_;
    size_t made_ = 0;
    std::vector<int> kept_;  // the first few new files, synced one by one
};

struct replace_request {
    std::vector<named_file> sources;  // concatenated in order
    named_file target;                // existing or new
    bool keep_stamp = false;          // give the target the first source's modification time
    // Where a command makes many files: the target's folder, and whether
    // the command's reading of it found no entry of the target's name.
    new_files_folder* folder = nullptr;
    bool known_new = false;
};
replace_result replace_file(const replace_request& request);

// The folder of a target, opened once for all the steps of a write, and
// what the target was when it was looked at.
struct target_folder {
    int fd = -1;
    bool owned = true;  // false for a folder the command holds open
    std::string name;   // the target's host name in it
    std::string path;   // the target's host path
    bool replacing = false;
    struct stat target_info {};
    host_fs::entry_check check;  // the target looked at, and its pin
    target_folder() = default;
    target_folder(const target_folder&) = delete;
    target_folder& operator=(const target_folder&) = delete;
    ~target_folder() { close(); }
    void close();
};
// False with errno when the folder is not the one the listing showed. A
// target in a folder the command holds open (held) is looked at there.
bool open_target_folder(const std::string& host_path, target_folder* folder,
                        const host_fs::entry_folder* held = nullptr);
// The mode a temporary file is made with, whatever the target's: its
// owner's alone, so that it can be given what the target held and no one
// else reaches it meanwhile; finish_temp gives it its mode last.
constexpr mode_t TEMP_MODE = S_IRUSR | S_IWUSR;
// The mode of the file that takes the target's place: the replaced
// target's, or for a new file the system's for new files with the given
// execute bits.
mode_t mode_for_target(const target_folder& folder, mode_t execute_bits);
// Puts the complete temporary file in the target's place as COPY does: it
// takes what the replaced target had (host_fs::carry_over_metadata) and
// archive set,
// the stamp of stamp_from when given, is synced, and replaces the target
// only while it is the file looked at; the folder is synced after.
replace_result finish_temp(const target_folder& folder, mode_t mode, const struct stat* stamp_from, temp_file* temp);
