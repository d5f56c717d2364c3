// Host paths and lists as text: "/" separates, "/" alone is the root.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The last component of a host path (all of it when it holds no "/").
std::string base_name(const std::string& host_path);

// The folder that holds a path: "." for a bare name, "/" for one in the root.
std::string parent_of(const std::string& host_path);

// The host path of an entry of a host directory ("/" has no slash to add).
std::string path_in(const std::string& host_dir, const std::string& host_name);

// The pieces between the separators. Kept, empty pieces count too (n
// separators give n + 1 pieces, "" one empty piece), as in a path where an
// empty step is an error; dropped, only the others are given ("A+B", a PATH).
enum class empty_pieces { kept, dropped };
std::vector<std::string> split_at(std::string_view text, char separator, empty_pieces empties);

}  // namespace host
