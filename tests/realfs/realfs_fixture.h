// The core's command batches on the real host machine: a scratch tree with
// drive C: (current directory C:\WORK) and drive B:, a batch run in a
// forked child against it with tovacmd as the interpreter, and a snapshot
// of the tree to show exactly what the batch changed on disk.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/tree_snapshot.h"
#include "support/visible.h"

namespace realfs {

using support::describe;
using support::entry_state;
using support::snapshot;
using support::tree_state;

// A fresh scratch root holding c/ (drive C:), c/work/ (its current
// directory) and b/ (drive B:), on a file system that keeps user extended
// attributes when one of the candidates does.
class scratch_tree : public support::temp_tree {
public:
    scratch_tree();

    bool keeps_xattrs() const { return xattrs_; }

    // The attributes the host machine reports for the entry, as DOS bits;
    // -1 when it is not there.
    int dos_attr(const std::string& relative) const;
    // The DOS name the host machine gives the entry in its folder.
    std::string dos_name(const std::string& relative) const;

private:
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
    // The interpreter the batch starts, "" for tovacmd itself.
    std::string comspec;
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

}  // namespace realfs

#define EXPECT_BYTES(actual, expected) EXPECT_VISIBLE_EQ(actual, expected)
