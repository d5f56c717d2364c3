// Writing a file so that nobody ever sees it half written: the content goes
// to a temporary file beside the target, which replaces the target by a
// rename only once it is complete and on disk. A copy killed half way
// leaves the old target whole.
#pragma once
#include "tovacmd/file_open.h"

#include <string>
#include <vector>

enum class replace_result { ok, source_missing, source_denied, target_denied, target_failed, disk_full };

struct replace_request {
    std::vector<named_file> sources;  // concatenated in order
    named_file target;                // existing or new
    bool keep_stamp = false;          // give the target the first source's modification time
};
replace_result replace_file(const replace_request& request);
