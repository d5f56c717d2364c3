// Families of few hash values, for tests and fuzzers: with a handful of
// values per family a few dozen host names run a family out and reach the
// wide aliases, which otherwise take thousands. Names given under it are
// not the names tova gives; nothing but tests calls it.
#pragma once

namespace host_fs {

// Each family hands out only the first `values` hash values (1 to 1296);
// 0 gives back the full 1296.
void use_family_values(unsigned values);

}  // namespace host_fs
