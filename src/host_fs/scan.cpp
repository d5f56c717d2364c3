// Reading a host directory with the DOS names of its entries, a batch at a
// time: each batch is one directory pass (directory_pass.h), and the scan
// resumes where the last one stopped deciding.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>

#include "host/paths.h"
#include "host_fs/directory_pass.h"
#include "host_fs/for_tests.h"
#include "host_fs/matching_internal.h"
#include "host_fs/names.h"
#include "host_fs/pins_internal.h"
#include "host_fs/scan.h"

namespace host_fs {

struct scan_state {
    std::string host_dir;
    fcb_name pattern;
    bool exact = false;  // one name: it must be the one shown
    size_t batch_limit = BATCH_LIMIT;
    std::vector<dos_entry> pending;  // dot entries, then one pass's results
    size_t next = 0;
    uint64_t resume = 0;  // where the next pass starts
    bool finished = false;

    // The first pass; false when the pattern is no DOS pattern or the
    // directory cannot be read.
    bool open(const std::string& dir, bool is_root, const std::string& text, size_t limit);
    bool next_entry(dos_entry* entry);
    // The next pass, from resume; false at the end.
    bool refill();
    // Hands a pass's results on after what is pending.
    void take(std::vector<found_entry>& found);
};

void scan_state::take(std::vector<found_entry>& found) {
    pending.reserve(pending.size() + found.size());
    for (found_entry& f : found) pending.push_back(dos_entry{std::move(f.host_name), std::move(f.dos_name)});
}

bool scan_state::open(const std::string& dir, bool is_root, const std::string& text, size_t limit) {
    host_dir = dir;
    batch_limit = limit;
    if (!pattern_to_fcb(text, &pattern)) return false;
    pass_request request = request_for(host_dir, pattern);
    exact = request.exact;
    request.batch_limit = batch_limit;
    pass_result first = run_pass(std::move(request));
    if (!first.opened) return false;
    pending.reserve(first.found.size() + 2);
    if (!is_root) {
        for (const char* dots : {".", ".."}) {
            fcb_name n;
            name_to_fcb(dots, &n);
            if (fcb_matches(pattern, n)) pending.push_back(dos_entry{dots, dots});
        }
    }
    take(first.found);
    finished = first.cut == NO_CUT;
    resume = first.cut;
    return true;
}

bool scan_state::refill() {
    if (finished) return false;
    pending.clear();
    next = 0;
    if (batch_limit < BATCH_LIMIT_MAX) batch_limit = std::min(batch_limit * 2, BATCH_LIMIT_MAX);
    pass_request request = request_for(host_dir, pattern);
    std::unordered_set<std::string> batch = gather_batch(request, resume, batch_limit);
    request.start = resume;
    request.batch_limit = batch_limit;
    request.preformed = &batch;
    pass_result result = run_pass(std::move(request));
    if (!result.opened || batch.empty()) {
        finished = true;
        return false;
    }
    take(result.found);
    finished = result.cut == NO_CUT;
    // Always move on, even if the directory changed under the scan.
    resume = std::max(result.cut, resume + 1);
    return true;
}

bool scan_state::next_entry(dos_entry* entry) {
    for (;;) {
        while (next == pending.size()) {
            if (!refill()) return false;
        }
        // Each pending entry is handed on once.
        *entry = std::move(pending[next++]);
        if (!exact || pin_holds(host_dir, entry->dos_name, host::path_in(host_dir, entry->host_name))) return true;
    }
}

name_scan::name_scan(const std::string& host_dir, bool is_root, const std::string& pattern)
    : state_(std::make_unique<scan_state>()) {
    if (!state_->open(host_dir, is_root, pattern, BATCH_LIMIT)) state_.reset();
}

name_scan::name_scan() noexcept = default;
name_scan::name_scan(name_scan&&) noexcept = default;
name_scan& name_scan::operator=(name_scan&&) noexcept = default;
name_scan::~name_scan() = default;

bool name_scan::next(dos_entry* entry) { return state_ != nullptr && state_->next_entry(entry); }

void scan_directory(const std::string& host_dir, bool is_root, const std::string& pattern,
                    const std::function<bool(const dos_entry&)>& visit) {
    name_scan scan(host_dir, is_root, pattern);
    dos_entry entry;
    while (scan.next(&entry)) {
        if (!visit(entry)) break;
    }
}

std::vector<dos_entry> list_directory(const std::string& host_dir, bool is_root) {
    std::vector<dos_entry> entries;
    // The whole listing is kept anyway, so one pass with one batch does it.
    scan_state scan;
    if (!scan.open(host_dir, is_root, "*.*", SIZE_MAX)) return entries;
    dos_entry entry;
    while (scan.next_entry(&entry)) entries.push_back(std::move(entry));
    return entries;
}

std::string lookup(const std::string& host_dir, const std::string& dos_name) {
    if (dos_name == "." || dos_name == "..") return dos_name;
    if (!valid_83(dos_name)) return std::string();
    std::string found;
    scan_directory(host_dir, true, dos_name, [&](const dos_entry& entry) {
        found = entry.host_name;
        return false;
    });
    return found;
}

std::string dos_name_of(const std::string& host_dir, const std::string& host_name) {
    if (host_name.empty() || host_name == "." || host_name == "..") return std::string();
    std::unordered_set<std::string> batch{host_name};
    fcb_name all;
    pattern_to_fcb("*.*", &all);
    pass_request request = request_for(host_dir, all);
    request.preformed = &batch;
    return run_pass(std::move(request)).first_name;
}

}  // namespace host_fs
