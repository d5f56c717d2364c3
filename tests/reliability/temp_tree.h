// A fresh temporary directory per test, with the small file helpers the
// fault scenarios need, and a snapshot of a tree to prove that nothing in
// it changed.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace rel {

class temp_tree {
public:
    temp_tree();
    ~temp_tree();
    temp_tree(const temp_tree&) = delete;
    temp_tree& operator=(const temp_tree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const;

    void write(const std::string& relative, const std::string& content, mode_t mode = 0644) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    void make_dir(const std::string& relative, mode_t mode = 0755) const;
    // The host names in a folder, "." and ".." left out, sorted.
    std::vector<std::string> names(const std::string& relative = "") const;

private:
    std::string root_;
};

// Everything that tells one tree from another: kind, mode, size, content,
// modification time and the DOS attribute text of every entry.
struct entry_state {
    char kind = 0;  // 'f' file, 'd' directory, 'l' link, 'o' other
    mode_t mode = 0;
    off_t size = 0;
    long long mtime_ns = 0;
    std::string content;  // files only
    std::string dosattrib;
    bool operator==(const entry_state&) const = default;
};
using tree_state = std::map<std::string, entry_state>;
tree_state snapshot(const std::string& dir);
// What differs between two snapshots, one line per entry; "" when none.
std::string tree_difference(const tree_state& before, const tree_state& after);

// Removes a tree whatever the modes inside it.
void remove_tree(const std::string& path);

std::string read_host_file(const std::string& host_path);
void write_host_file(const std::string& host_path, const std::string& content, mode_t mode = 0644);
// An executable "#!/bin/sh" script.
void write_script(const std::string& host_path, const std::string& body);

}  // namespace rel
