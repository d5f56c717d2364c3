// Drives: the letters mapped onto host folders (TOVA_DRIVES), the default
// drive, and the current directory each drive keeps (TOVA_CURDIRS hands
// them to a child). Holds: the start from the environment, the drive state
// and its questions, the current directory as DOS shows it and as the host
// finds it, and changing it.
#pragma once
#include <string>

namespace host_fs {

constexpr int DRIVE_COUNT = 26;

// Reads TOVA_DRIVES, TOVA_CURDIRS (the drive state a parent hands to a
// child, see curdirs_for_child) and the host working directory. Called once
// at start; may be called again by tests after changing the environment.
void init_from_environment();
// The first TOVA_DRIVES entry the last init could not take (malformed, or
// naming no folder), said in one line; "" when every entry was taken. The
// programs refuse to start on one, as a drive of it would be wrong.
const std::string& drives_setup_fault();

// Whether the host working directory lies deeper than the host's path limit
// (PATH_MAX), where no path to it can be formed: a program must not start
// there, as it would act in another folder. The limit is set in *limit.
bool working_dir_out_of_reach(long* limit);
// The working directory found at start when no drive's root holds it
// (then nothing may start there: every act would be in another folder);
// "" when a drive holds it and is the default drive.
const std::string& start_folder_on_no_drive();

// 0 = A:. A drive that is not mapped is refused (false), leaving the state.
int default_drive();
bool set_default_drive(int drive);
bool drive_mapped(int drive);
std::string drive_label(int drive);  // "" when the mapping gives none
// The host folder of a drive, no trailing slash ("" for "/").
std::string drive_root(int drive);
// Whether the file open on fd lies on a mapped drive: under one of the
// drives' roots, both as the kernel resolves them. A link that leads out
// of every drive is followed by no act.
bool on_a_drive(int fd);

// The drive a letter names in either case (0 = A:), -1 for no letter.
int drive_number(char letter);

// The current directory of a drive as DOS names from the root, without the
// leading backslash, "" in the root.
std::string current_dir(int drive);
// The same as DOS shows it, cut to 63 characters as "...\" and the last
// components that fit.
std::string current_dir_shown(int drive);
std::string current_host_dir(int drive);  // the host path of it

// Changes the current directory of the drive named in path (or the default
// drive). Keeps the host working directory on the default drive's.
bool change_dir(const std::string& dos_path);

// The text of TOVA_CURDIRS for a child: "D;C:\\WORK;D:\\" (default drive,
// then every mapped drive with its current directory).
std::string curdirs_for_child();

}  // namespace host_fs
