// Matching in the fixed 8+3 form, private to host_fs: a pattern or name as
// eleven characters, compared place by place, and whether an alias whose
// hash characters are not yet known can match.
#pragma once
#include <string>
#include <string_view>

#include "naming/aliases_internal.h"

namespace host_fs {

// A pattern or name in its fixed 11-character form: base blank-padded to 8,
// extension to 3; `*` already spread as `?`.
struct fcb_name {
    char chars[11];
};
bool pattern_to_fcb(const std::string& pattern, fcb_name* out);
void name_to_fcb(std::string_view name, fcb_name* out);
bool fcb_matches(const fcb_name& pattern, const fcb_name& name);
// The name the fixed form spells, "NAME.EXT", the blank padding dropped.
std::string fcb_text(const fcb_name& name);
// Whether the pattern is all "?".
bool matches_everything(const fcb_name& pattern);
// Whether some alias of the family can match (its two hash characters unknown).
bool family_may_match(const fcb_name& pattern, family_key family);


// Whether some wide alias of the family (level 2 or 3) can match.
bool wide_may_match(const fcb_name& pattern, family_key family);
// Whether the wide alias of the family at that attempt matches.
bool wide_alias_matches(const fcb_name& pattern, family_key family, uint64_t hash, unsigned attempt);

}  // namespace host_fs
