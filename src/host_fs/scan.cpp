// Reading a host directory with the DOS names of its entries, a batch at a
// time: each batch is one directory pass (directory_pass.h). A pattern with
// wild cards hands its entries on in listing order (listing_order_internal.h):
// each batch is the next entries in that order, then named by a pass. One
// name is found by its pin where the listing showed it, else in host order,
// and the scan resumes where the last pass stopped deciding.
#include "host_fs/scan.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "host/paths.h"
#include "host_fs/exchange.h"
#include "host_fs/for_tests.h"
#include "host_fs/host_folder.h"
#include "host_fs/pins.h"
#include "host_fs/pins_internal.h"
#include "naming/directory_pass.h"
#include "naming/listing_order_internal.h"
#include "naming/matched_count.h"
#include "naming/matching_internal.h"
#include "naming/memory_folder.h"
#include "naming/names.h"
#include "naming/ordered_read.h"

namespace host_fs {

struct scan_state {
    std::string host_dir;
    std::unique_ptr<host_folder> host;
    std::unique_ptr<memory_folder> whole;  // the folder read once, where every entry is kept anyway
    folder* dir = nullptr;                 // read once per pass: one of the two
    fcb_name pattern;
    bool is_root = false;    // no "." and ".." to give
    bool exact = false;      // one name: it must be the one shown
    bool ordered = false;    // wild cards: handed on in listing order
    listed_key last_listed;  // the last entry of the last ordered batch
    bool listed_any = false;
    size_t batch_limit = BATCH_LIMIT;
    std::vector<dos_entry> pending;  // dot entries, then one pass's results
    size_t next = 0;
    uint64_t resume = 0;  // where the next pass starts
    bool finished = false;
    // The folder's entries as the first ordered batch read them, dots
    // aside, when the pattern matches every name; SIZE_MAX otherwise.
    size_t folder_entries = SIZE_MAX;

    // The first pass; false when the pattern is no DOS pattern or the
    // directory cannot be read.
    bool open(const std::string& dir_host, bool is_root, const std::string& text, size_t limit);
    bool next_entry(dos_entry* entry);
    // The next pass, from resume; false at the end.
    bool refill();
    // Hands a pass's results on after what is pending.
    void take(std::vector<found_entry>& found);
    // The next ordered batch, named and pending; false when the folder
    // cannot be read.
    bool take_in_order();
};

// Later ordered batches grow fast, so that a walk to the end of a huge
// folder reads it a few times, not once per batch.
constexpr size_t ORDERED_GROWTH = 8;

bool scan_state::take_in_order() {
    pass_request request = request_for(*dir, pattern);
    std::vector<listed_key> keys;
    if (!listed_any && request.matches_all && !request.short_names && batch_limit != SIZE_MAX) {
        // The first screen of a listing of every name: one read names it
        // where it can (ordered_read.h), else a pass names what it found.
        std::vector<listed_entry> listed;
        size_t entries = 0;
        const ordered_read read = read_first_listed(*dir, batch_limit, &listed, &entries);
        if (read == ordered_read::unreadable) return false;
        folder_entries = entries;
        finished = listed.size() < batch_limit;
        if (listed.empty()) return true;
        last_listed = listed.back().key;
        listed_any = true;
        if (read == ordered_read::named) {
            pending.reserve(pending.size() + listed.size());
            for (listed_entry& e : listed) {
                pending.push_back(dos_entry{std::move(e.key.host_name), std::move(e.dos_name)});
            }
            return true;
        }
        keys.reserve(listed.size());
        for (listed_entry& e : listed) keys.push_back(std::move(e.key));
    } else {
        const listed_filter may_match = [&request](std::string_view host_name, uint64_t ino) {
            return request.matches_all || may_be_named(request, host_name, ino);
        };
        size_t read = 0;
        if (!first_listed(*dir, listed_any ? &last_listed : nullptr, batch_limit, may_match, &keys, &read)) {
            return false;
        }
        if (!listed_any && request.matches_all) folder_entries = read;
        finished = keys.size() < batch_limit;
        if (keys.empty()) return true;
        last_listed = keys.back();
        listed_any = true;
    }
    std::unordered_set<std::string> batch;
    batch.reserve(keys.size());
    for (const listed_key& key : keys) batch.insert(key.host_name);
    request.preformed = &batch;
    request.batch_limit = keys.size();
    request.whole_batch = true;
    pass_result result = run_pass(std::move(request));
    if (!result.opened) return false;
    std::unordered_map<std::string, std::string> named;
    named.reserve(result.found.size());
    for (found_entry& f : result.found) named.emplace(std::move(f.host_name), std::move(f.dos_name));
    pending.reserve(pending.size() + named.size());
    for (listed_key& key : keys) {
        auto it = named.find(key.host_name);
        if (it != named.end()) pending.push_back(dos_entry{std::move(key.host_name), std::move(it->second)});
    }
    return true;
}

void scan_state::take(std::vector<found_entry>& found) {
    pending.reserve(pending.size() + found.size());
    for (found_entry& f : found) pending.push_back(dos_entry{std::move(f.host_name), std::move(f.dos_name)});
}

bool scan_state::open(const std::string& dir_host, bool is_root, const std::string& text, size_t limit) {
    host_dir = dir_host;
    this->is_root = is_root;
    host = std::make_unique<host_folder>(dir_host);
    dir = host.get();
    batch_limit = limit;
    if (!pattern_to_fcb(text, &pattern)) return false;
    pass_request request = request_for(*dir, pattern);
    exact = request.exact;
    if (limit == SIZE_MAX && !exact) {
        // Every entry is kept anyway: the folder is read once, and the
        // passes over it read the copy.
        whole = std::make_unique<memory_folder>();
        if (!read_whole(*host, whole.get())) return false;
        dir = whole.get();
        request.dir = dir;
    }
    ordered = !exact;
    request.batch_limit = batch_limit;
    if (exact) {
        // A name the listing showed is found by its pin, even where another
        // entry has since come to spell it, or it to spell another (when a
        // command of the same batch removed a file of a name alike); a pin
        // that no longer holds finds nothing.
        std::string host_name;
        const std::string name = fcb_text(pattern);
        switch (pinned_name(host_dir, name, &host_name)) {
            case pin_verdict::none: break;
            case pin_verdict::held: pending.push_back(dos_entry{host_name, name}); [[fallthrough]];
            case pin_verdict::refused: finished = true; return true;
        }
    }
    pass_result first;
    if (!ordered) {
        first = run_pass(std::move(request));
        if (!first.opened) return false;
    }
    pending.reserve(first.found.size() + 2);
    if (!is_root) {
        for (const char* dots : {".", ".."}) {
            fcb_name n;
            name_to_fcb(dots, &n);
            if (fcb_matches(pattern, n)) pending.push_back(dos_entry{dots, dots});
        }
    }
    if (ordered) return take_in_order();
    take(first.found);
    finished = first.cut == NO_CUT;
    resume = first.cut;
    return true;
}

bool scan_state::refill() {
    if (finished) return false;
    pending.clear();
    next = 0;
    if (ordered) {
        // A batch may hold no entry that matches: on to the next one.
        while (pending.empty() && !finished) {
            batch_limit *= ORDERED_GROWTH;
            if (!take_in_order()) finished = true;
        }
        return !pending.empty();
    }
    if (batch_limit < BATCH_LIMIT_MAX) batch_limit = std::min(batch_limit * 2, BATCH_LIMIT_MAX);
    pass_request request = request_for(*dir, pattern);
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

name_scan::name_scan(const std::string& host_dir, bool is_root, const std::string& pattern, whole_t)
    : state_(std::make_unique<scan_state>()) {
    if (!state_->open(host_dir, is_root, pattern, SIZE_MAX)) state_.reset();
}

name_scan::name_scan() noexcept = default;
name_scan::name_scan(name_scan&&) noexcept = default;
name_scan& name_scan::operator=(name_scan&&) noexcept = default;
name_scan::~name_scan() = default;

bool name_scan::next(dos_entry* entry) { return state_ != nullptr && state_->next_entry(entry); }

bool name_scan::entries_when_all_match(size_t* count) const {
    if (state_ == nullptr || state_->folder_entries == SIZE_MAX) return false;
    *count = state_->folder_entries;
    return true;
}

bool name_scan::entries_matching(size_t* count) {
    if (state_ == nullptr || !state_->ordered || state_->finished || state_->dir->keeps_short_names()) return false;
    size_t matched = 0;
    if (!count_matching(*state_->dir, state_->pattern, &matched)) return false;
    if (!state_->is_root) {
        for (const char* dots : {".", ".."}) {
            fcb_name n;
            name_to_fcb(dots, &n);
            if (fcb_matches(state_->pattern, n)) ++matched;
        }
    }
    *count = matched;
    return true;
}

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
    // The whole listing is kept anyway, so one batch takes it all.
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
    host_folder dir(host_dir);
    pass_request request = request_for(dir, all);
    request.preformed = &batch;
    return run_pass(std::move(request)).first_name;
}

}  // namespace host_fs
