// A folder held in memory (naming/folder.h), for the tests and fuzzers
// that check the naming rules on millions of names without files, and for
// a read of a host folder kept whole: its entries in the order they were
// added, the names one after the other in one store.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "naming/folder.h"

namespace host_fs {

class memory_folder final : public folder {
public:
    void add(std::string_view name, bool directory = false, uint64_t ino = 0) {
        entries_.push_back(stored{names_.size(), static_cast<uint32_t>(name.size()), ino, directory});
        names_.append(name);
    }
    void reserve(size_t entries, size_t name_bytes) {
        entries_.reserve(entries);
        names_.reserve(name_bytes);
    }
    size_t size() const { return entries_.size(); }
    size_t bytes() const { return names_.capacity() + entries_.capacity() * sizeof(stored); }
    // The volume keeps short names, and holds these.
    void keep_short_names(bool keeps) { keeps_ = keeps; }
    void set_short_name(const std::string& host_name, const std::string& short_name) {
        shorts_[host_name] = short_name;
    }
    // A copy of a folder read whole: its volume's questions go to it.
    void ask_volume_of(folder* volume) { volume_ = volume; }

    bool rewind() override {
        ++reads;
        at_ = 0;
        return true;
    }
    bool next(folder_entry* entry) override {
        if (at_ == entries_.size()) return false;
        const stored& e = entries_[at_++];
        entry->name = std::string_view(names_).substr(e.name_at, e.name_size);
        entry->ino = e.ino;
        entry->kind = e.directory ? folder_entry::DIRECTORY : folder_entry::OTHER;
        return true;
    }
    bool is_directory(std::string_view) override { return false; }
    size_t size_hint() override { return entries_.size(); }
    bool keeps_short_names() override { return volume_ != nullptr ? volume_->keeps_short_names() : keeps_; }
    bool raw_short_name(std::string_view host_name, std::string* out) override {
        if (volume_ != nullptr) return volume_->raw_short_name(host_name, out);
        const auto found = shorts_.find(std::string(host_name));
        if (found == shorts_.end()) return false;
        *out = found->second;
        return true;
    }
    // As a volume that keeps short names finds an entry: by its long name
    // or its short name, whatever the case of either. Entries need inodes.
    uint64_t entry_named(std::string_view name) override;

private:
    struct stored {
        size_t name_at;
        uint32_t name_size;
        uint64_t ino;
        bool directory;
    };
    std::vector<stored> entries_;
    std::string names_;
    std::map<std::string, std::string> shorts_;
    size_t at_ = 0;
    bool keeps_ = false;
    folder* volume_ = nullptr;
};

// Reads dir once into out, which then asks dir its volume's questions;
// false when dir cannot be read.
bool read_whole(folder& dir, memory_folder* out);

}  // namespace host_fs
