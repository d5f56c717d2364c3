// Wild-card patterns as DOS reads them: whether a pattern matches a name,
// holds wild cards or matches every name, and how one field spreads "*".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace host_fs {

// DOS pattern match of one name against one pattern component ("*.*").
bool pattern_matches(const std::string& pattern, const std::string& dos_name);

bool has_wild_cards(std::string_view text);

// Whether the pattern matches every name, as "*.*" does.
bool matches_every_name(const std::string& pattern);

// One field of a name or pattern (base or extension) as DOS expands it:
// "*" spread into "?" up to width, cut at width. Writes at most width
// characters to out and gives their number.
size_t expand_field(std::string_view field, char* out, size_t width);

}  // namespace host_fs
