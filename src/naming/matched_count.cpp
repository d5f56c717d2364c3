// Counting what a pattern matches: one read sorts the entries into those
// whose name their host name decides and those a pass must name.
#include "naming/matched_count.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "naming/directory_pass.h"
#include "naming/names_internal.h"

namespace host_fs {
namespace {

// A natural name met, and whether the pattern matches it.
struct met_natural {
    natural_key key;
    bool matches;
};

bool key_less(const natural_key& a, const natural_key& b) { return a.base != b.base ? a.base < b.base : a.ext < b.ext; }

}  // namespace

bool count_matching(folder& dir, const fcb_name& pattern, size_t* count) {
    const pass_request request = request_for(dir, pattern);
    std::vector<met_natural> naturals;
    std::unordered_set<std::string> claimants;  // entries only a pass can name
    name_info info;
    folder_entry entry;
    if (!dir.rewind()) return false;
    while (dir.next(&entry)) {
        classify_name(entry.name, &info);
        if (!may_match(request, info)) continue;
        if (info.natural_size == 0) {
            claimants.emplace(entry.name);
            continue;
        }
        fcb_name name;
        name_to_fcb(info.natural_name(), &name);
        naturals.push_back(met_natural{info.natural_packed, fcb_matches(pattern, name)});
    }
    // A natural name spelt once is its entry's DOS name. Of the host names
    // that spell one, only the first in byte order keeps it, the others
    // claim aliases: a pass names them all.
    std::sort(naturals.begin(), naturals.end(),
              [](const met_natural& a, const met_natural& b) { return key_less(a.key, b.key); });
    std::vector<natural_key> twinned;
    size_t matched = 0;
    for (size_t i = 0; i < naturals.size();) {
        size_t end = i + 1;
        while (end < naturals.size() && naturals[end].key == naturals[i].key) ++end;
        if (end - i > 1) {
            twinned.push_back(naturals[i].key);
        } else if (naturals[i].matches) {
            ++matched;
        }
        i = end;
    }
    naturals = std::vector<met_natural>();
    if (!twinned.empty()) {
        if (!dir.rewind()) return false;
        while (dir.next(&entry)) {
            classify_name(entry.name, &info);
            if (info.natural_size == 0 || !may_match(request, info)) continue;
            if (std::binary_search(twinned.begin(), twinned.end(), info.natural_packed, key_less)) {
                claimants.emplace(entry.name);
            }
        }
    }
    if (!claimants.empty()) {
        pass_request named = request;
        named.preformed = &claimants;
        named.batch_limit = claimants.size();
        named.whole_batch = true;
        const pass_result result = run_pass(std::move(named));
        if (!result.opened) return false;
        matched += result.found.size();
    }
    *count = matched;
    return true;
}

}  // namespace host_fs
