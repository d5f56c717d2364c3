// One entry's DOS name, found without reading its folder where its host
// name decides it. A host name that upper-cases to a valid 8.3 name keeps
// it unless another spelling of that name sorts before it in the same
// folder; those spellings are few and can be asked for by name, so a
// folder on the way to the current directory is named without reading its
// parent, however many entries the parent holds.
#pragma once
#include <string>

namespace host_fs {

// The DOS name of the entry host_name of the folder host_dir, as a read
// of the folder gives it; "" when it has none. Where the host name
// decides it, no read is made.
std::string entry_dos_name(const std::string& host_dir, const std::string& host_name);

}  // namespace host_fs
