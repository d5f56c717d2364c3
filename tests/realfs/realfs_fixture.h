// The core's command batches on the real host machine: a scratch tree with
// drive C: (current directory C:\WORK) and drive B:, a batch run in a
// forked child against it with tovacmd as the interpreter, and a snapshot
// of the tree to show exactly what the batch changed on disk.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace realfs {

// One entry as the tests compare it.
struct entry_state {
    char kind = 0;          // 'f' file, 'd' directory, 'o' other
    mode_t mode = 0;        // permission bits
    std::string content;    // files only
    long long mtime = 0;    // seconds
    std::string dosattrib;  // the raw user.DOSATTRIB text, "" when there is none
    bool operator==(const entry_state&) const = default;
};
// Every entry below the scratch root, by its path relative to the root.
using tree_state = std::map<std::string, entry_state>;
// One line per entry, for readable failure messages.
std::string describe(const tree_state& tree);

// A fresh scratch root holding c/ (drive C:), c/work/ (its current
// directory) and b/ (drive B:), on a file system that keeps user extended
// attributes when one of the candidates does.
class scratch_tree {
public:
    scratch_tree();
    ~scratch_tree();
    scratch_tree(const scratch_tree&) = delete;
    scratch_tree& operator=(const scratch_tree&) = delete;

    bool keeps_xattrs() const { return xattrs_; }
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    void write(const std::string& relative, const std::string& content, mode_t mode = 0644) const;
    void make_dir(const std::string& relative, mode_t mode = 0755) const;
    // Modification (and access) time in whole seconds since the epoch.
    void set_mtime(const std::string& relative, long long seconds) const;
    void set_dosattrib(const std::string& relative, const std::string& text) const;
    void remove(const std::string& relative) const;

    // The attributes the host machine reports for the entry, as DOS bits;
    // -1 when it is not there.
    int dos_attr(const std::string& relative) const;
    // The DOS name the host machine gives the entry in its folder.
    std::string dos_name(const std::string& relative) const;

    tree_state snapshot() const;

private:
    std::string root_;
    bool xattrs_ = false;
};

// What a batch in the child does.
struct batch_request {
    int key = 0;
    // The pattern C:\WORK is listed with.
    std::string pattern = "*.*";
    // Entries to select, by their DOS names as listed ("READ.ME").
    std::vector<std::string> selected;
    // Keys and lines on standard input, in the order the batch reads them.
    std::string input;
    // Run in the child after the machine has started, before the scan.
    std::function<void()> before_scan;
    // Run in the child after the scan and the selection, before the batch.
    std::function<void()> after_scan;
};

struct batch_result {
    std::string ended;   // "exit 0" when the batch returned, else how the child ended
    std::string output;  // standard output, the interpreter's output included
    std::string errors;  // standard error
};

// Scans C:\WORK with the request's pattern as the refresh cycle does, selects, runs the batch and ends.
batch_result run_batch(const scratch_tree& tree, const batch_request& request);

// The display form of a DOS name: 'READ.ME' gives 'READ    .ME '.
std::string display_form(const std::string& dos_name);

// Shows control bytes readably in failure messages.
std::string visible(const std::string& bytes);

}  // namespace realfs

#define EXPECT_BYTES(actual, expected) EXPECT_EQ(realfs::visible(actual), realfs::visible(expected))
#define EXPECT_TREE(actual, expected) EXPECT_EQ(realfs::describe(actual), realfs::describe(expected))
