// The volume's short names in a directory pass. Private to host_fs.
//
// The rule it keeps: on a volume that keeps short names (NTFS), an entry
// is listed under the short name the volume holds for it, even where its
// host name is itself 8.3 in the code page, unless that name is another
// entry's natural name, which stays that entry's.
//
// Reading a short name costs a call to the file system, so only the
// entries the pass names have theirs read, and those it must to decide
// whether an entry matches. The names stay unique without the others: an
// alias never has only digits after its "~" there and a short name always
// has (short_names_internal.h), and a short name is unique on its volume. Aliases are
// handed out as elsewhere, an entry with a short name claiming one too, so
// no alias depends on which short names were read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_fs/short_names_internal.h"
#include "naming/aliases_internal.h"
#include "naming/directory_pass.h"
#include "naming/flat_map_internal.h"
#include "naming/matching_internal.h"

namespace host_fs {

// The short name the volume holds for an entry, read at most once.
struct volume_short {
    bool read = false;
    uint8_t size = 0;  // 0: none this scan can use
    char text[ALIAS_MAX];
    natural_key key;  // packed as a natural name
    std::string_view name() const { return std::string_view(text, size); }

    void read_from(const std::string& host_dir, std::string_view host_name);
};

// Whether an entry that cannot match by what its host name becomes may
// match by its short name (read here). For one name only the entry the
// volume finds under it is asked.
bool short_may_match(const pass_request& request, std::string_view host_name, uint64_t ino, volume_short* shorts);

// The natural names met that have the form of a short name, so that such
// a short name stays with the entry whose natural name it is. Past a bound
// they are looked for once more, for the short names wanted, at the end.
class short_formed_names {
public:
    void note(const name_info& info);
    // Reads the directory once more for the natural names among `wanted`;
    // where it cannot be read, every one counts as taken, so that no two
    // entries share a name.
    void recheck_if_needed(const std::string& host_dir, const std::vector<natural_key>& wanted);
    bool overflowed() const { return overflowed_; }
    // The short name, when it is no other entry's natural name; "" otherwise.
    std::string_view free_name(const volume_short& shorts) const {
        return shorts.size == 0 || names_.find(shorts.key) != nullptr ? std::string_view() : shorts.name();
    }

private:
    static constexpr size_t KEPT = 4096;
    flat_map<natural_key, uint8_t> names_;
    bool overflowed_ = false;
};

}  // namespace host_fs
