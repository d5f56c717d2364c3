// A child's environment: what a program started from here inherits of the
// DOS machine (the drive state and the names as they were shown).
#pragma once
#include <string>
#include <vector>

namespace host_fs {

// The environment a child program gets: this one's, with the drive state
// (TOVA_CURDIRS, and the folders on the way in TOVA_STEPS) and the names as
// they were shown (TOVA_PINS) as they stand now, so that a child
// interpreter acts on the entries this process showed.
std::vector<std::string> child_environment();

}  // namespace host_fs
