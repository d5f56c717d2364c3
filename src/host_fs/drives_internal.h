// Drive state, private to host_fs: the start made once, and a drive's
// current directory as the steps below its root, each with its host and
// its DOS name.
#pragma once
#include <string>
#include <vector>

namespace host_fs {

// Ensures init_from_environment ran once.
void ensure_initialised();

// One directory below a drive root: its host name and its DOS name.
struct dir_step {
    std::string host;
    std::string dos;
};
using dir_steps = std::vector<dir_step>;

std::string host_dir_of(int drive, const dir_steps& steps);
std::string dos_dir_of(const dir_steps& steps);
const dir_steps& current_steps(int drive);
void set_current_steps(int drive, const dir_steps& steps);

}  // namespace host_fs
