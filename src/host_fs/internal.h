// Pieces of host_fs shared between its own source files only (it also
// uses some of what for_tests.h declares).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host_fs/for_tests.h"
#include "host_fs/host_fs.h"

struct statx;

namespace host_fs {
struct fcb_name;
}

namespace host_fs {

constexpr unsigned HASH_VALUES = 36 * 36;  // two characters 0-9A-Z

// An alias family packed into one number: the prefix (1 to 5 characters)
// in bytes 0 to 4, the extension (0 to 3) in bytes 5 to 7, zero-padded.
// Valid characters are never zero, so the packing is exact, and the scan
// can look families up for every entry of a huge directory without
// building texts. 0 stands for no family.
using family_key = uint64_t;
constexpr family_key NO_FAMILY = 0;

// A natural 8.3 name packed the same way: the base in one number, the
// extension in another.
struct natural_key {
    uint64_t base = 0;
    uint32_t ext = 0;
    bool operator==(const natural_key&) const = default;
};

// When all HASH_VALUES aliases of a family are taken, its further
// claimants take wider aliases: first the prefix cut to three characters and
// four hash characters (level 2, REP~K3ZQ.CSV), then to one character and
// six (level 3, R~K3ZQ12.CSV). One space of level-2 or level-3 names is
// shared by every family whose prefix begins alike. A claimant tries its
// attempts in turn: attempt 0 is its level-2 value, the later ones level-3
// values, each from a fixed hash of the host name.
constexpr unsigned WIDE_ATTEMPTS = 4;
struct wide_slot {
    family_key space = NO_FAMILY;  // the cut prefix and the extension, packed as a family
    uint8_t level = 0;             // 2 or 3; 0 for none
    uint32_t value = 0;            // 36^4 or 36^6 values
    bool operator==(const wide_slot&) const = default;
};
constexpr unsigned WIDE_ATTEMPTS_MAX = 64;
constexpr uint32_t LEVEL2_VALUES = 36u * 36u * 36u * 36u;
constexpr uint32_t LEVEL3_VALUES = 36u * 36u * 36u * 36u * 36u * 36u;

// Fixed for all time, like the hash of the two-character aliases: a DOS
// name must not change between runs or builds. The host name is taken in
// words of eight bytes, the first byte the lowest (the last word
// overlapping the one before), and the values come from the hash's bits by
// multiplication rather than division.
inline uint64_t wide_hash(std::string_view host_name) {
    const size_t size = host_name.size();
    uint64_t hash = 0x6A09E667F3BCC908ull ^ size;
    auto byte = [host_name](size_t at, unsigned shift) {
        return static_cast<uint64_t>(static_cast<unsigned char>(host_name[at])) << shift;
    };
    auto word = [byte](size_t from) {
        return byte(from, 0) | byte(from + 1, 8) | byte(from + 2, 16) | byte(from + 3, 24) | byte(from + 4, 32) |
               byte(from + 5, 40) | byte(from + 6, 48) | byte(from + 7, 56);
    };
    auto step = [&hash](uint64_t bits) {
        hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8) step(word(i));
        step(word(size - 8));
    } else {
        uint64_t bits = 0;
        for (size_t i = 0; i < size; ++i) bits |= byte(i, static_cast<unsigned>(8 * i));
        step(bits);
    }
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    hash ^= hash >> 32;
    return hash;
}
// Attempt 0 takes a level-2 value from the high bits; the later attempts
// step through the level-3 values from a start by a stride of the name's
// own (double hashing), never 0.
inline void wide_values(uint64_t hash, unsigned count, uint32_t* values) {
    const uint64_t high = hash >> 32;
    const uint64_t low = hash & 0xFFFFFFFFu;
    values[0] = static_cast<uint32_t>((high * LEVEL2_VALUES) >> 32);
    uint64_t value = ((high ^ (low << 7 & 0xFFFFFFFFu)) * LEVEL3_VALUES) >> 32;
    const uint64_t stride = ((low * (LEVEL3_VALUES - 1)) >> 32) + 1;
    for (unsigned a = 1; a < count; ++a) {
        values[a] = static_cast<uint32_t>(value);
        value += stride;
        if (value >= LEVEL3_VALUES) value -= LEVEL3_VALUES;
    }
}
wide_slot wide_slot_of(family_key family, uint64_t hash, unsigned attempt);
// Writes the name of a wide slot (at most ALIAS_MAX characters, no zero).
size_t wide_alias_text(const wide_slot& slot, char* out);
// Whether some wide alias of the family (level 2 or 3) can match.
bool wide_may_match(const fcb_name& pattern, family_key family);
// Whether the wide alias of the family at that attempt matches.
bool wide_alias_matches(const fcb_name& pattern, family_key family, uint64_t hash, unsigned attempt);

// What a host name can become as a DOS name, computed once per entry.
// Aliases of one host name all share `family` (the alias without its
// "~HH"), and an alias never equals an alias of another family, so names
// can only collide inside one family or with a natural name of its form.
struct name_info {
    char natural[12];                       // the upper-cased host name when it is valid 8.3
    uint8_t natural_size = 0;               // 0 when it is not
    natural_key natural_packed;             // the natural name as a key
    family_key family = NO_FAMILY;          // the host name's alias family
    family_key natural_family = NO_FAMILY;  // family whose alias the natural name looks like
    unsigned natural_slot = 0;              // the hash value that natural name spells
    wide_slot natural_wide;                 // the wide alias the natural name spells, if any
    std::string_view natural_name() const { return std::string_view(natural, natural_size); }
};
void classify_name(std::string_view host_name, name_info* info);
// Hash value of the host name's alias at step 0.
unsigned first_slot_of(std::string_view host_name);

// The alias spelled by a family and a hash value; its "~" stands right
// after the prefix. alias_text writes it (at most ALIAS_MAX characters, no
// terminating zero) and gives its length.
constexpr size_t ALIAS_MAX = 12;
std::string alias_from_family(family_key family, unsigned slot);
size_t alias_text(family_key family, unsigned slot, char* out);
size_t family_prefix_length(family_key family);

char upper_ascii(char c);
// A volume label as DOS holds it: upper case, and each character a label
// may not hold (a control character, a byte outside ASCII, a separator)
// as "_", so that no label can act on the terminal it is shown on.
std::string label_text(const std::string& text);

// A pattern or name in its fixed 11-character form: base blank-padded to 8,
// extension to 3; `*` already spread as `?`.
struct fcb_name {
    char chars[11];
};
bool pattern_to_fcb(const std::string& pattern, fcb_name* out);
void name_to_fcb(std::string_view name, fcb_name* out);
bool fcb_matches(const fcb_name& pattern, const fcb_name& name);
// The name the fixed form spells, "NAME.EXT", the blank padding dropped.
std::string fcb_text(const fcb_name& name);
// Whether the pattern is all "?".
bool matches_everything(const fcb_name& pattern);
// Whether some alias of the family can match (its two hash characters unknown).
bool family_may_match(const fcb_name& pattern, family_key family);

// Whether the volume of a host entry, a link followed (a folder reached by
// a link is read where it lies), holds DOS attributes itself (NTFS:
// system.ntfs_attrib_be); asked of the file system once per mount.
bool volume_keeps_dos_attributes(const std::string& host_path);

// Short names an NTFS volume holds for its entries (system.ntfs_dos_name).
// Such a volume holds DOS attributes itself; its short names end in "~"
// and digits, as Windows makes them, so an alias that never has only
// digits after its "~" meets none of them, and the scan need not read the
// short name of every entry to keep names unique.
// Whether a DOS name has that form: its base ends in "~" and digits.
bool short_name_form(std::string_view dos_name);
// Whether the volume of a host directory holds short names.
bool volume_keeps_short_names(const std::string& host_dir);
// The short name the volume holds for an entry, when DOS can use it: an
// upper-cased valid 8.3 name, no device name, of the form above. Written to
// *info as classify_name describes it.
bool volume_short_name(const std::string& host_dir, std::string_view host_name, name_info* info);
// The inode of the entry the volume itself finds under a name (its long
// name or its short name), 0 for none.
uint64_t volume_entry_named(const std::string& host_dir, std::string_view name);

// The identity statx reports (asked for STATX_INO and STATX_BTIME).
file_identity identity_from_statx(const struct statx& st);

// Whether the pin of dos_name in host_dir, if any, holds the entry at
// host_path: found through the listed folder, and the listed entry.
bool pin_holds(const std::string& host_dir, const std::string& dos_name, const std::string& host_path);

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

// A DOS path as the kernel's parser takes it apart, before any directory
// is looked at: "/" separates like "\\", "." components are dropped and
// each ".." takes away the name before it. False when DOS refuses the path:
// an empty step inside it, a name with a second dot, a drive letter that
// is none, or ".." above the root.
struct path_parts {
    int drive = -1;          // -1: the default drive
    bool from_root = false;  // a leading separator
    size_t ups = 0;          // ".." steps above the start, when not from the root
    std::vector<std::string> names;
    bool ends_open = false;  // empty, or ending in a separator or the drive
};
bool split_path(const std::string& dos_path, path_parts* out);
// Whether one component holds at most one dot ("." and ".." aside); after
// the extension only a separator or the end may follow.
bool name_part_valid(std::string_view part);

// Walks a DOS path as far as its last component. The directories walked
// must exist; `last` is "" when the path names a directory itself: it
// ends in a separator or names the root. A path whose last name a "." or
// ".." took away names that directory as an entry of its parent, as DOS's
// find first sees it: SUB\. names SUB.
bool walk_path(const std::string& dos_path, int* drive, dir_steps* steps, std::string* last);
// Walks one directory component ("." and ".." included) from steps.
bool walk_component(int drive, dir_steps* steps, const std::string& component);

}  // namespace host_fs
