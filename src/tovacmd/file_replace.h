// Writing a file so that nobody ever sees it half written: the content goes
// to a temporary file beside the target, which replaces the target by a
// rename only once it is complete and on disk. A copy killed half way
// leaves the old target whole.
#pragma once
#include <string>
#include <vector>

#include "tovacmd/file_open.h"

enum class replace_result { ok, source_missing, source_denied, target_denied, target_failed, disk_full };

// The new files one command makes in one folder, which it holds open: each
// is made there complete under its name (never over a name taken since),
// and all are put on disk together once, before the command reports
// success, rather than one sync each. A file it replaces is synced before
// the rename, as ever.
class new_files_folder {
public:
    new_files_folder() = default;
    new_files_folder(const new_files_folder&) = delete;
    new_files_folder& operator=(const new_files_folder&) = delete;
    ~new_files_folder();
    // False when the folder cannot be opened (then each file is made and
    // synced on its own).
    bool open(const std::string& dir_host);
    int fd() const { return fd_; }
    // A new file made in the folder, open on file_fd, which it takes.
    void made(int file_fd);
    // Puts every new file and the folder's entries on disk.
    replace_result sync();

private:
    int fd_ = -1;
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
