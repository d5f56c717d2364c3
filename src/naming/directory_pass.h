// One pass over a host directory: it reads every entry once and names the
// entries of one batch, and the alias claimants it meets, exactly.
// The naming rules run it; host_fs/scan.cpp builds the scan API on it.
//
// A DOS name must be unique in its directory, and which entry keeps a
// contested name depends on host-name order, so in principle one entry's
// name depends on the whole directory. Yet a scan must read each entry
// once and keep memory flat on directories of millions of entries. What
// makes that possible:
//
// - An entry's possible names all lie in one "family" (its natural name
//   aside): the alias with the two hash characters left open. Aliases of
//   different families never collide, so only entries of the same family,
//   and natural names that spell an alias of it, compete for its names.
//   Case variants of one natural name (README.TXT, readme.txt) share their
//   family too. A family decides its aliases from a bounded set of its
//   claimants (alias_family.h).
// - Whether an entry can match the pattern is known from its family and
//   natural name without its final name (`may_match`); entries that cannot
//   are never competitors of entries that can, save that the alias or wide
//   alias a natural name spells is held whatever it matches.
// - Claimants beyond a family's values contest wide aliases, and a batch
//   entry has only a handful of competitors there (wide_watch.h).
// - On a volume that keeps short names only the short names of the entries
//   the pass names are read (listed_short_names.h).
//
// A pass streams the directory once. The first `batch_limit` entries that
// may match form the batch; families are tracked for them (and nothing
// else), so entries that may match before a batch entry are batch entries
// themselves and every competitor is seen. After the batch is full, alias
// claimants of tracked families are still collected, since they may be
// results too; the first other entry that may match ends what the pass can
// decide (the cut). The next pass gathers a new batch from the cut and
// then streams the directory once more with the batch known in advance.
// Natural names of families no batch entry needs an alias in are not
// remembered (a directory of plain 8.3 names stays cheap); what the pass
// learns too late is a reason to run it again (pass_repeats.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "naming/aliases_internal.h"
#include "naming/folder.h"
#include "naming/matching_internal.h"
#include "naming/pass_repeats.h"

namespace host_fs {

constexpr size_t BATCH_LIMIT = 128;
// Later batches grow, so that walking a huge directory to its end takes a
// few dozen passes rather than thousands, while memory stays bounded.
constexpr size_t BATCH_LIMIT_MAX = 16384;
constexpr uint64_t NO_CUT = UINT64_MAX;

struct found_entry {
    uint64_t index;
    std::string host_name;
    std::string dos_name;
};

struct pass_request {
    folder* dir = nullptr;
    fcb_name pattern;
    bool matches_all = false;  // the pattern is all "?"
    bool exact = false;        // the pattern has no "?": one name
    // On a volume that keeps short names (short_names_internal.h) an entry without a
    // natural name is listed under its short name; aliases never have only
    // digits after their "~". For one name, the entry the volume finds
    // under it is the only one whose short name is read to match it.
    bool short_names = false;
    uint64_t short_named_ino = 0;
    size_t batch_limit = BATCH_LIMIT;
    uint64_t start = 0;                                          // first index that may be a result
    const std::unordered_set<std::string>* preformed = nullptr;  // batch known in advance
    pass_knowledge known;                                        // learnt by earlier runs of the pass
    bool whole_batch = false;  // a preformed batch is handed on whole, whatever the cut, and nothing else
};

struct pass_result {
    bool opened = false;
    std::string first_name;          // name of the first batch entry ("" for none)
    std::vector<found_entry> found;  // named, matching, index in [start, cut), in index order
    uint64_t cut = NO_CUT;
    repeat_reasons repeats;
};

// A request for every entry of dir that pattern matches.
pass_request request_for(folder& dir, const fcb_name& pattern);

// Runs a pass, repeated until it learnt nothing too late (pass_repeats.h).
pass_result run_pass(pass_request request);

struct name_info;
// Whether an entry may match by what its host name can become (its natural
// name, an alias of its family or of the family its natural name spells,
// a wide alias), before any pass has named it.
bool may_match(const pass_request& request, const name_info& info);

// Whether an entry may be one a pass of the request names (the batch's
// test of an entry, which cannot tell without the pass).
bool may_be_named(const pass_request& request, std::string_view host_name, uint64_t ino);

// The next batch from start: the host names of the first entries there
// that may match, at most limit of them.
std::unordered_set<std::string> gather_batch(const pass_request& request, uint64_t start, size_t limit);


}  // namespace host_fs
