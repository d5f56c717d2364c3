// TYPE: one file's bytes to standard output, as they are, up to the first
// Ctrl-Z, where DOS's TYPE stops.
#include <unistd.h>

#include <cerrno>

#include "naming/matching.h"
#include "tovacmd/command_line.h"
#include "tovacmd/dos_device.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/fd_io.h"
#include "tovacmd/file_open.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

namespace {

constexpr int CTRL_Z = 0x1A;

int type_file(const named_file& file) {
    const int fd = open_to_read(file);
    if (fd < 0) {
        out_line(errno == EACCES || errno == EPERM ? MSG_ACCESS_DENIED : MSG_FILE_NOT_FOUND);
        return 1;
    }
    if (!out_flush()) {
        close(fd);
        return 1;
    }
    bool read_failed = false;
    const bool whole = pour(fd, STDOUT_FILENO, &read_failed, CTRL_Z);
    close(fd);
    if (read_failed) {
        out_line(MSG_ACCESS_DENIED);
    } else if (!whole) {
        out_note_failure(errno);
    }
    return whole ? 0 : 1;
}

}  // namespace

int cmd_type(const std::string& tail) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 1, 1)) {
        return 1;
    }
    named_file device;
    if (names_device(args.words[0], &device)) {
        return type_file(device);
    }
    const dos_path path = resolve_path(args.words[0]);
    if (path.status != path_status::ok) {
        out_line(path_status_message(path.status));
        return 1;
    }
    if (!path.where.exists || host_fs::has_wild_cards(path.where.last)) {
        out_line(MSG_FILE_NOT_FOUND);
        return 1;
    }
    if (is_directory_entry(path.where)) {
        out_line(MSG_ACCESS_DENIED);
        return 1;
    }
    return type_file({path.where.host_path});
}
