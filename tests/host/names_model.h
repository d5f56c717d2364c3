// The DOS names of a folder from the rules of names alone: every host name
// read, sorted and given its name in one go, in the plainest way. The
// streaming directory pass is compared with it; it takes from host_fs only
// the fixed hashes (the first alias and the wide aliases of a host name).
#pragma once
#include <map>
#include <set>
#include <string>

namespace model {

struct names_model_folder {
    std::set<std::string> hosts;  // host names, in bytewise order
    // The volume keeps short names, and these are the raw ones it holds,
    // by host name.
    bool short_names = false;
    std::map<std::string, std::string> shorts;
    unsigned family_values = 36 * 36;  // hash values a family hands out
};

// Host name -> DOS name; an entry that gets none is left out.
std::map<std::string, std::string> model_names(const names_model_folder& folder);

// Valid 8.3 once upper-cased: no device name, with any extension.
bool valid_83_model(const std::string& name);
std::string model_upper(std::string text);
// The alias of a host name at a hash value, and the value its aliases
// start from among `family_values`.
std::string model_alias_at(const std::string& host, unsigned value);
unsigned model_first_value(const std::string& host, unsigned family_values);
// Only digits after the last "~" of the base: the form of a volume's own
// short names.
bool digits_after_tilde(const std::string& dos_name);

}  // namespace model
