// One pass over a host directory: it reads every entry once and names the
// entries of one batch, and the alias claimants it meets, exactly.
// Private to host_fs; scan.cpp builds the scan API on it.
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
//   family too.
// - A family has only 1296 hash values, so only its 1296 alias claimants
//   that sort first can ever receive one; a bounded ordered set of them
//   and a bitmap of the values held by natural names decide all of its
//   aliases exactly.
// - Whether an entry can match the pattern is known from its family and
//   natural name without its final name (`may_match`); entries that cannot
//   are never competitors of entries that can.
// - Claimants beyond a family's 1296 contest wide aliases (internal.h):
//   each wide alias goes to the claimant reaching it with the lowest
//   attempt and, among those, the host name that sorts first, unless a
//   natural name spells it. A wide alias space has millions of values, so
//   a batch entry has a handful of competitors at most: the pass watches
//   the wide aliases of its batch entries and records every claimant that
//   reaches one. Competitors that come before a batch entry share the
//   first character and extension of every wide alias it could be listed
//   under, so they may match too and are batch entries themselves.
//   Watching costs a hash of every claimant, and no claimant can be without
//   a family alias before some family holds half its values: the watch
//   starts then, and takes up the claimants met so far from the families'
//   members, all still held at that point.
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
// remembered (a directory of plain 8.3 names stays cheap); should such a
// family turn out to need aliases late in the pass, the pass is repeated
// with that family tracked from the start.
//
// On a volume that keeps short names (NTFS), reading one costs a call to
// the file system, so only the entries the pass names have theirs read,
// and those it must to decide whether an entry matches. The names stay
// unique without the others: an alias never has only digits after its
// "~" there and a short name always has (internal.h), a short name is
// unique on its volume, and a short name that another entry's natural
// name already is stays that entry's (the pass remembers the natural names
// of that form it meets). Aliases are handed out as elsewhere, an entry
// with a short name claiming one too, so no alias depends on which short
// names were read; a pass names only its batch there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host_fs/aliases_internal.h"
#include "host_fs/matching_internal.h"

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
    std::string host_dir;
    fcb_name pattern;
    bool matches_all = false;  // the pattern is all "?"
    bool exact = false;        // the pattern has no "?": one name
    // On a volume that keeps short names (internal.h) an entry without a
    // natural name is listed under its short name; aliases never have only
    // digits after their "~". For one name, the entry the volume finds
    // under it is the only one whose short name is read to match it.
    bool short_names = false;
    uint64_t short_named_ino = 0;
    size_t batch_limit = BATCH_LIMIT;
    uint64_t start = 0;                                          // first index that may be a result
    const std::unordered_set<std::string>* preformed = nullptr;  // batch known in advance
    std::unordered_set<family_key> tracked_families;             // families remembered from the start
    std::vector<wide_slot> tracked_wide;                         // wide aliases watched from the start
    unsigned wide_attempts = WIDE_ATTEMPTS;                      // wide attempts looked at per claimant
    bool wide_from_start = false;                                // watch wide aliases from the first entry on
    bool whole_batch = false;  // a preformed batch is handed on whole, whatever the cut, and nothing else
};

struct pass_result {
    bool opened = false;
    std::string first_name;          // name of the first batch entry ("" for none)
    std::vector<found_entry> found;  // named, matching, index in [start, cut), in index order
    uint64_t cut = NO_CUT;
    std::unordered_set<family_key> late_families;  // needed aliases too late: repeat the pass
    std::vector<wide_slot> late_wide;              // wide aliases needed but not watched from the start
    bool more_attempts = false;                    // a claimant needed more wide attempts
    bool wide_too_late = false;                    // wide aliases had to be watched from the start
};

// A request for every entry of host_dir that pattern matches.
pass_request request_for(const std::string& host_dir, const fcb_name& pattern);

// Runs a pass, repeated until no family was discovered too late.
pass_result run_pass(pass_request request);

// Whether an entry may be one a pass of the request names (the batch's
// test of an entry, which cannot tell without the pass).
bool may_be_named(const pass_request& request, std::string_view host_name, uint64_t ino);

// The next batch from start: the host names of the first entries there
// that may match, at most limit of them.
std::unordered_set<std::string> gather_batch(const pass_request& request, uint64_t start, size_t limit);

}  // namespace host_fs
