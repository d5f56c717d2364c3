#include "host_fs/host_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "host_fs/short_names_internal.h"

namespace host_fs {

host_folder::~host_folder() {
    if (dir_ != nullptr) closedir(dir_);
}

bool host_folder::rewind() {
    ++reads;
    // A folder opened anew each read, as the system lists it then.
    if (dir_ != nullptr) closedir(dir_);
    dir_ = opendir(host_dir_.c_str());
    return dir_ != nullptr;
}

bool host_folder::next(folder_entry* entry) {
    if (dir_ == nullptr) return false;
    while (const dirent* d = readdir(dir_)) {
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        entry->name = name;
        entry->ino = d->d_ino;
        entry->kind = d->d_type == DT_DIR                              ? folder_entry::DIRECTORY
                      : d->d_type == DT_LNK || d->d_type == DT_UNKNOWN ? folder_entry::ASK
                                                                       : folder_entry::OTHER;
        return true;
    }
    closedir(dir_);
    dir_ = nullptr;
    return false;
}

bool host_folder::is_directory(std::string_view host_name) {
    struct stat st;
    const std::string name(host_name);
    if (dir_ != nullptr) return fstatat(dirfd(dir_), name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    const std::string path = host_dir_ == "/" ? "/" + name : host_dir_ + "/" + name;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

size_t host_folder::size_hint() {
    // A directory's size grows with its entries, by at least 16 bytes each
    // on the usual file systems (ext4, xfs, btrfs, tmpfs).
    struct stat st;
    const bool known = dir_ != nullptr ? fstat(dirfd(dir_), &st) == 0 : stat(host_dir_.c_str(), &st) == 0;
    return known && st.st_size > 0 ? static_cast<size_t>(st.st_size) / 16 : 0;
}

bool host_folder::keeps_short_names() {
    if (keeps_ < 0) keeps_ = volume_keeps_short_names(host_dir_) ? 1 : 0;
    return keeps_ != 0;
}

bool host_folder::raw_short_name(std::string_view host_name, std::string* out) {
    return volume_raw_short_name(host_dir_, host_name, out);
}

uint64_t host_folder::entry_named(std::string_view name) { return volume_entry_named(host_dir_, name); }

}  // namespace host_fs
