// The listing order, private to host_fs: the directories of a folder
// first, then its other entries, each group by host name with the ASCII
// letters folded to upper case, then bytewise; and the first entries of a
// folder in that order, found in one read with memory bounded by how many
// are asked for, so that the first screen of a huge folder stays cheap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host_fs {

struct listed_key {
    bool directory = false;
    std::string host_name;
};

// Negative, zero or positive as a comes before, with or after b.
int compare_listed(bool a_directory, std::string_view a, bool b_directory, std::string_view b);

// The first `limit` entries of host_dir in listing order ("." and ".."
// aside) that come after `after` (from the first when it is null) and that
// `wanted` accepts, in that order; false when the folder cannot be read.
// With read, also how many entries the folder held ("." and ".." aside),
// so that a pattern that matches them all is counted by the same reading.
using listed_filter = std::function<bool(std::string_view host_name, uint64_t ino)>;
bool first_listed(const std::string& host_dir, const listed_key* after, size_t limit, const listed_filter& wanted,
                  std::vector<listed_key>* out, size_t* read = nullptr);

}  // namespace host_fs
