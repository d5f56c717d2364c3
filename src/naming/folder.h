// A folder as the naming rules see it: its entries read in its own order,
// and what its volume says of short names. The naming layer does no I/O;
// host_fs reads a host directory behind this (host_folder.h), and tests and
// fuzzers hold a folder in memory (memory_folder.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host_fs {

// One entry as a read gives it; its name lasts until the next entry is read.
struct folder_entry {
    std::string_view name;
    uint64_t ino = 0;
    enum kind_t : uint8_t { OTHER, DIRECTORY, ASK } kind = ASK;  // ASK: a link, or the read did not say
};

class folder {
public:
    // Starts a read from the first entry ("." and ".." are never given);
    // false when the folder cannot be read.
    virtual bool rewind() = 0;
    // The next entry of the read; false at its end.
    virtual bool next(folder_entry* entry) = 0;
    // Whether an entry read as ASK lists as a directory (a link to one does).
    virtual bool is_directory(std::string_view host_name) = 0;
    // About how many entries the folder holds, rather more than fewer; what
    // a read remembers of them is sized by it.
    virtual size_t size_hint() = 0;

    // Whether the folder's volume keeps short names of its own.
    virtual bool keeps_short_names() = 0;
    // The short name the volume holds for an entry, as it holds it; false
    // for none. Which of them DOS can use is the naming rules' to say.
    virtual bool raw_short_name(std::string_view host_name, std::string* out) = 0;
    // The inode of the entry the volume itself finds under a name (its long
    // name or its short name), 0 for none.
    virtual uint64_t entry_named(std::string_view name) = 0;

    // What the read costs, for the bench and the tests that count reads:
    // how many reads were started.
    unsigned reads = 0;

protected:
    ~folder() = default;
};

// A volume's short names end in "~" and digits, as Windows makes them: an
// alias that never has only digits after its "~" meets none of them.
bool short_name_form(std::string_view dos_name);

}  // namespace host_fs
