// REN and RENAME: files renamed within their directory, wild cards in
// either name; an existing name is never overwritten.
#include "host/paths.h"
#include "host_fs/host_fs.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/dos_text.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

// Renames without replacing what may have appeared under the new name.
bool rename_no_replace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
#endif
    return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

int cmd_ren(const std::string& tail) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 2, 2)) {
        return 1;
    }
    const std::string& new_name = args.words[1];
    if (new_name.find_first_of(":\\") != std::string::npos) {
        out_line(MSG_INVALID_PARAMETER);
        return 1;
    }
    const dos_path path = resolve_path(args.words[0]);
    if (path.status != path_status::ok) {
        out_line(path_status_message(path.status));
        return 1;
    }
    // The whole list first: names given now must not be found again.
    const std::vector<found_file> files = find_files(path.where);
    if (files.empty()) {
        out_line(MSG_DUPLICATE_OR_NOT_FOUND);
        return 1;
    }
    int status = 0;
    for (const found_file& file : files) {
        const std::string target = name_from_template(file.dos_name, new_name);
        if (target.empty() || !host_fs::lookup(path.where.dir_host, target).empty() ||
            !rename_no_replace(file.host_path, host::path_in(path.where.dir_host, host_fs::lower_text(target)))) {
            out_line(MSG_DUPLICATE_OR_NOT_FOUND);
            status = 1;
        }
    }
    return status;
}
