// The host names of the entries the last search found, kept so that the
// screen can show the host name of an entry it lists without reading its
// folder again.
#pragma once
#include <string>

namespace listed_names {

// A search of the DOS pattern starts: what the last one found is dropped.
void start(const char* pattern);
// The search found an entry.
void found(const std::string& dos_name, const std::string& host_name);

}  // namespace listed_names
