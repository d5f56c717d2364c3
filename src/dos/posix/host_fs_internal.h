// Pieces of host_fs shared between its own source files only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host_fs {

constexpr unsigned HASH_VALUES = 36 * 36;   // two characters 0-9A-Z

// What a host name can become as a DOS name, computed once per entry.
// Aliases of one host name all share `family` (the alias without its
// "~HH"), and an alias never equals an alias of another family, so names
// can only collide inside one family or with a natural name of its form.
struct name_info {
    std::string natural;         // the upper-cased host name when it is valid 8.3, else ""
    std::string family;          // alias prefix, '.', alias extension (possibly empty)
    std::string natural_family;  // family whose alias the natural name looks like, else ""
    unsigned natural_slot = 0;   // the hash value that natural name spells
    unsigned first_slot = 0;     // hash value of the alias at step 0
};
void classify_name(const std::string& host_name, name_info* info);

// The alias spelled by a family and a hash value.
std::string alias_from_family(const std::string& family, unsigned slot);

char upper_ascii(char c);
std::string upper_text(const std::string& text);
std::string lower_text(const std::string& text);

// A pattern or name in its fixed 11-character form: base blank-padded to 8,
// extension to 3; `*` already spread as `?`.
struct fcb_name {
    char chars[11];
};
bool pattern_to_fcb(const std::string& pattern, fcb_name* out);
void name_to_fcb(const std::string& name, fcb_name* out);
bool fcb_matches(const fcb_name& pattern, const fcb_name& name);
// Whether some alias of the family can match (its two hash characters unknown).
bool family_may_match(const fcb_name& pattern, const std::string& family);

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

// Walks a DOS path as far as its last component. The directories walked
// must exist; `last` is "" when the path names a directory itself.
bool walk_path(const std::string& dos_path, int* drive, dir_steps* steps, std::string* last);
// Walks one directory component ("." and ".." included) from steps.
bool walk_component(int drive, dir_steps* steps, const std::string& component);

}  // namespace host_fs
