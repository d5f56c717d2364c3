// A host directory as the naming rules read it (naming/folder.h): its
// entries as the system lists them, and its volume's short names as the
// volume (or the tests' stand-in, for_tests.h) says.
#pragma once
#include <dirent.h>

#include <string>

#include "naming/folder.h"

namespace host_fs {

class host_folder final : public folder {
public:
    explicit host_folder(std::string host_dir) : host_dir_(std::move(host_dir)) {}
    host_folder(const host_folder&) = delete;
    host_folder& operator=(const host_folder&) = delete;
    ~host_folder();

    const std::string& host_dir() const { return host_dir_; }

    bool rewind() override;
    bool next(folder_entry* entry) override;
    bool is_directory(std::string_view host_name) override;
    size_t size_hint() override;
    bool keeps_short_names() override;
    bool raw_short_name(std::string_view host_name, std::string* out) override;
    uint64_t entry_named(std::string_view name) override;

private:
    std::string host_dir_;
    DIR* dir_ = nullptr;
    int keeps_ = -1;  // -1: not asked yet
};

}  // namespace host_fs
