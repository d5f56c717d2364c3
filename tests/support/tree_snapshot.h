// A snapshot of a tree, to show exactly what a run changed on disk or to
// prove that it changed nothing.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>

namespace support {

// Everything that tells one entry from another: kind, mode, size, content,
// modification time and the stored DOS attribute text. A folder's size and
// time are left at 0: they change with every entry made or removed inside.
struct entry_state {
    char kind = 0;    // 'f' file, 'd' directory, 'l' link, 'o' other
    mode_t mode = 0;  // permission bits
    off_t size = 0;
    long long mtime_ns = 0;
    std::string content;    // files only
    std::string dosattrib;  // the raw user.DOSATTRIB text, "" when there is none
    bool operator==(const entry_state&) const = default;
};
// Every entry below a folder, by its path relative to the folder.
using tree_state = std::map<std::string, entry_state>;

tree_state snapshot(const std::string& dir);
// What differs between two snapshots, one line per entry; "" when none.
std::string tree_difference(const tree_state& before, const tree_state& after);
// One line per entry, for readable failure messages.
std::string describe(const tree_state& tree);

}  // namespace support

#define EXPECT_TREE(actual, expected) EXPECT_EQ(support::describe(actual), support::describe(expected))
