// Naming one host name, private to host_fs: what a host name can become
// as a DOS name (its natural name, its family, the alias a natural name
// spells), computed once per entry; the upper case DOS folds to, and a
// volume label as DOS holds it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "naming/aliases_internal.h"

namespace host_fs {

// A natural 8.3 name packed the same way: the base in one number, the
// extension in another.
struct natural_key {
    uint64_t base = 0;
    uint32_t ext = 0;
    bool operator==(const natural_key&) const = default;
};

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
char upper_ascii(char c);
// A volume label as DOS holds it: upper case, and each character a label
// may not hold (a control character, a byte outside ASCII, a separator)
// as "_", so that no label can act on the terminal it is shown on.
std::string label_text(const std::string& text);

}  // namespace host_fs
