// What the naming rules show the tests and fuzzers alone, to check the
// names from outside: the aliases a host name may take, and families of few
// hash values. tova and tovacmd never call these.
#pragma once
#include <string>

namespace host_fs {

// The alias of a host name with hash step n (0 the first choice).
std::string alias_for(const std::string& host_name, unsigned step);
// The wide alias of a host name at an attempt (0 the level-2 one).
std::string wide_alias_for(const std::string& host_name, unsigned attempt);

// Families of few hash values: with a handful of values per family a few
// dozen host names run a family out and reach the wide aliases, which
// otherwise take thousands. Names given under it are not the names tova
// gives. Each family hands out only the first `values` hash values (1 to
// 1296); 0 gives back the full 1296.
void use_family_values(unsigned values);

}  // namespace host_fs
