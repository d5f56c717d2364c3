// MD, RD and CD: making, removing and changing directories. A change of
// directory lasts for this interpreter only; its caller keeps its own.
#include <sys/stat.h>
#include <unistd.h>

#include "host/paths.h"
#include "host_fs/drives.h"
#include "host_fs/paths.h"
#include "host_fs/scan.h"
#include "naming/names.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/dos_text.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

namespace {

void show_current_dir(int drive) {
    out_line(std::string(1, static_cast<char>('A' + drive)) + ":\\" + host_fs::current_dir_shown(drive));
}

// MD and RD take one path; false, with the message given, when it is
// missing, one too many, or on a drive that does not exist.
bool one_path_argument(const std::string& tail, dos_path* path) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 1, 1)) {
        return false;
    }
    *path = resolve_path(args.words[0]);
    if (path->status == path_status::invalid_drive) {
        out_line(MSG_INVALID_DRIVE);
        return false;
    }
    return true;
}

}  // namespace

int cmd_md(const std::string& tail) {
    dos_path path;
    if (!one_path_argument(tail, &path)) return 1;
    const std::string name = name_for_new_entry(path.where.last);
    if (path.status != path_status::ok || path.where.exists || name.empty() ||
        !host_fs::lookup(path.where.dir_host, name).empty() ||
        mkdir(host::path_in(path.where.dir_host, host_fs::lower_text(name)).c_str(), 0777) != 0) {
        out_line(MSG_CANNOT_MAKE_DIR);
        return 1;
    }
    return 0;
}

int cmd_rd(const std::string& tail) {
    dos_path path;
    if (!one_path_argument(tail, &path)) return 1;
    const host_fs::resolved& where = path.where;
    // Neither "." nor "..", nor any drive's current directory, is removed.
    bool refused = path.status != path_status::ok || where.last == "." || where.last == ".." ||
                   !is_directory_entry(where);
    for (int drive = 0; !refused && drive < host_fs::DRIVE_COUNT; ++drive) {
        refused = host_fs::drive_mapped(drive) && same_host_entry(where.host_path, host_fs::current_host_dir(drive));
    }
    if (refused || rmdir(where.host_path.c_str()) != 0) {
        out_line(MSG_CANNOT_REMOVE_DIR);
        return 1;
    }
    return 0;
}

int cmd_cd(const std::string& tail) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 0, 1)) {
        return 1;
    }
    if (args.words.empty()) {
        show_current_dir(host_fs::default_drive());
        return 0;
    }
    const std::string& target = args.words[0];
    if (is_drive_only(target)) {
        const int drive = host_fs::drive_number(target[0]);
        if (!host_fs::drive_mapped(drive)) {
            out_line(MSG_INVALID_DRIVE);
            return 1;
        }
        show_current_dir(drive);
        return 0;
    }
    const dos_path path = resolve_path(target);
    if (path.status == path_status::invalid_drive) {
        out_line(MSG_INVALID_DRIVE);
        return 1;
    }
    if (!host_fs::change_dir(target)) {
        out_line(MSG_INVALID_DIRECTORY);
        return 1;
    }
    return 0;
}
