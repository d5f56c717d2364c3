// Handed steps: the folders on the way to each drive's current directory,
// as a parent found them, handed to a child (TOVA_STEPS) beside the pins.
// A child takes its current directories by those names, each folder
// checked by its identity, rather than by reading every folder on the way
// again to find the host entry of each DOS name: a parent folder may hold
// a million entries, and every command of a batch is a new interpreter.
#pragma once
#include <string>

#include "host_fs/drives_internal.h"

namespace host_fs {

// The text of TOVA_STEPS for a child: for each drive, each folder from the
// root to its current directory with its host and DOS names and identity.
std::string steps_for_child();

// The steps of drive's current directory that text (TOVA_STEPS) hands on,
// when they spell dos_path (the DOS names below the root, "A\B") and each
// step's path still leads to the folder the parent found there; false
// otherwise, and the directory is to be found by its DOS names.
bool handed_steps(const char* text, int drive, const std::string& dos_path, dir_steps* steps);

}  // namespace host_fs
