// Short names an NTFS volume holds for its entries, as ntfs-3g gives them:
// system.ntfs_dos_name holds the name, and the volume finds an entry by it.
#include "host_fs/short_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <string>

#include "host/paths.h"
#include "host_fs/attributes_internal.h"
#include "host_fs/for_tests.h"
#include "host_fs/short_names_internal.h"
#include "naming/aliases_internal.h"
#include "naming/names.h"
#include "naming/names_internal.h"

namespace host_fs {
namespace {

constexpr char SHORT_NAME_XATTR[] = "system.ntfs_dos_name";

bool real_keeps_short_names(const std::string& host_dir) { return volume_keeps_dos_attributes(host_dir); }

bool real_short_name(const std::string& host_dir, std::string_view host_name, std::string* out) {
    char name[ALIAS_MAX + 1];
    const std::string path = host::path_in(host_dir, std::string(host_name));
    // The entry's own name: a link is not followed.
    const ssize_t n = lgetxattr(path.c_str(), SHORT_NAME_XATTR, name, sizeof name);
    if (n <= 0 || static_cast<size_t>(n) > ALIAS_MAX) return false;
    out->assign(name, static_cast<size_t>(n));
    return true;
}

uint64_t real_entry_named(const std::string& host_dir, std::string_view name) {
    struct stat st;
    const std::string path = host::path_in(host_dir, std::string(name));
    return fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_ino : 0;
}

constexpr volume_names REAL{real_keeps_short_names, real_short_name, real_entry_named};
const volume_names* names_in_use = &REAL;

}  // namespace

void use_volume_names(const volume_names* names) { names_in_use = names != nullptr ? names : &REAL; }

bool short_name_form(std::string_view dos_name) {
    const std::string_view base = dos_name.substr(0, dos_name.find('.'));
    const size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos || tilde + 1 == base.size()) return false;
    for (size_t i = tilde + 1; i < base.size(); ++i) {
        if (base[i] < '0' || base[i] > '9') return false;
    }
    return true;
}

bool volume_keeps_short_names(const std::string& host_dir) { return names_in_use->keeps_short_names(host_dir); }

bool volume_short_name(const std::string& host_dir, std::string_view host_name, name_info* info) {
    std::string raw;
    if (!names_in_use->short_name(host_dir, host_name, &raw)) return false;
    // A name of another form could be one this scan gives another entry.
    classify_name(raw, info);  // upper-cased as any host name is
    return info->natural_size != 0 && short_name_form(info->natural_name());
}

std::string held_short_name(const std::string& host_path) {
    char name[ALIAS_MAX + 1];
    const ssize_t n = lgetxattr(host_path.c_str(), SHORT_NAME_XATTR, name, sizeof name);
    return n > 0 && static_cast<size_t>(n) <= ALIAS_MAX ? std::string(name, static_cast<size_t>(n)) : std::string();
}

bool give_short_name(int fd, const std::string& short_name) {
    const std::string held = "/proc/self/fd/" + std::to_string(fd);
    return setxattr(held.c_str(), SHORT_NAME_XATTR, short_name.data(), short_name.size(), 0) == 0;
}

uint64_t volume_entry_named(const std::string& host_dir, std::string_view name) {
    return names_in_use->entry_named(host_dir, name);
}

}  // namespace host_fs
