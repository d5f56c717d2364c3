// The first screen from one read of a folder: its first entries in
// listing order and their DOS names, with what the read remembers of the
// rest held within a fixed bound, whatever the folder's size.
//
// Which entries come first is known only at the end of the read, and a
// name may depend on entries read before its own; what lets one read name
// them all the same:
// - Of the host names that spell one natural name, the one that sorts
//   first bytewise keeps it. Names of ASCII letters that spell one name
//   fold to one another, so they stand together in the listing order, and
//   any of them that sorts before an entry of the first screen is on it too.
//   A directory or a name beyond ASCII may have a twin anywhere: their
//   natural names are followed from where they are met, and a filter of
//   every natural name met says whether one came before (seen_filter.h).
// - An alias depends only on its family (alias_family.h): a family is
//   followed whole from where its first claimant on the screen is met, and
//   a filter of the families met says whether a claimant or a natural name
//   that holds one of its values came before.
// Where the read cannot say (a twin or a claimant met before the screen
// wanted it, a claimant left to a wide alias, more followed than the bound
// holds), it hands on the entries unnamed and a directory pass names them
// in a second read.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "naming/folder.h"
#include "naming/listing_order_internal.h"

namespace host_fs {

struct listed_entry {
    listed_key key;
    std::string dos_name;  // "" when the read could not name it
};

enum class ordered_read { unreadable, named, unnamed };

// The first `limit` entries of dir in listing order, all of them candidates
// (the pattern matches every name; the volume keeps no short names of its
// own), from one read. On `named` every entry has its DOS name; on
// `unnamed` none has, and they are in listing order for a pass to name.
// With read, also how many entries the folder held, so that the listing
// is counted by the same reading.
ordered_read read_first_listed(folder& dir, size_t limit, std::vector<listed_entry>* out, size_t* read = nullptr);

// What the read holds at most beyond the entries it hands on.
constexpr size_t ORDERED_READ_BOUND = 3u << 20;

}  // namespace host_fs
