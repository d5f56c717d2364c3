#include "tovacmd/redirection.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "host_fs/attributes.h"
#include "tovacmd/dos_device.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/dos_text.h"
#include "tovacmd/exit_status.h"
#include "tovacmd/fd_io.h"
#include "tovacmd/file_open.h"
#include "tovacmd/file_replace.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/temp_file.h"

namespace {

const char* open_error_message(int error, const char* otherwise) {
    return (error == EACCES || error == EPERM || error == EROFS) ? MSG_ACCESS_DENIED : otherwise;
}

int open_input(const std::string& name) {
    named_file file;
    if (!names_device(name, &file)) {
        const dos_path path = resolve_path(name);
        if (path.status != path_status::ok) {
            out_line(path_status_message(path.status));
            return -1;
        }
        if (!path.where.exists || is_directory_entry(path.where)) {
            out_line(MSG_FILE_NOT_FOUND);
            return -1;
        }
        file.host_path = path.where.host_path;
    }
    const int fd = open_to_read(file);
    if (fd < 0) {
        out_line(open_error_message(errno, MSG_FILE_NOT_FOUND));
    }
    return fd;
}

// The target of ">" is written as COPY writes one: a temporary file beside
// it takes the command's output and the target's place at the end of the
// command (finish_redirections), so a failure leaves the old file whole.
struct pending_output {
    target_folder folder;
    temp_file temp;
    mode_t mode = 0;
    int saved_stdout = -1;  // where the messages go once the output is done
    bool active = false;
};
pending_output pending;

// Opens the temporary file for a ">" onto a host file; -1 with the message
// written when the target may not be written.
int open_replacement(const named_file& file) {
    switch (write_refusal(file)) {
        case 0: break;
        case EACCES: out_line(MSG_ACCESS_DENIED); return -1;
        default: out_line(MSG_CREATION_ERROR); return -1;
    }
    if (!open_target_folder(file.host_path, &pending.folder)) {
        out_line(open_error_message(errno, MSG_CREATION_ERROR));
        return -1;
    }
    pending.mode = mode_for_target(pending.folder, 0);
    if (!open_temp(pending.folder.fd, TEMP_MODE, &pending.temp)) {
        out_line(open_error_message(errno, MSG_CREATION_ERROR));
        pending.folder.close();
        return -1;
    }
    const int fd = fcntl(pending.temp.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        out_line(MSG_CREATION_ERROR);
        discard_temp(&pending.temp);
        pending.folder.close();
        return -1;
    }
    pending.active = true;
    return fd;
}

int open_output(const std::string& name, bool append) {
    named_file file;
    if (!names_device(name, &file)) {
        const dos_path path = resolve_path(name);
        if (path.status == path_status::name_not_found) {
            out_line(MSG_CREATION_ERROR);  // no file can have that name
            return -1;
        }
        if (path.status != path_status::ok) {
            out_line(path_status_message(path.status));
            return -1;
        }
        if (path.where.exists) {
            file.host_path = path.where.host_path;
        } else {
            const std::string new_name = name_for_new_entry(path.where.last);
            if (new_name.empty()) {
                out_line(MSG_CREATION_ERROR);
                return -1;
            }
            file.host_path = host_path_for(path.where.dir_host, new_name);
        }
        if (is_directory_entry(path.where)) {
            out_line(MSG_CREATION_ERROR);
            return -1;
        }
    }
    if (file.host_path.empty()) {  // a device the host lacks, or a name refused
        out_line(MSG_CREATION_ERROR);
        return -1;
    }
    if (!file.device && !append) {
        return open_replacement(file);
    }
    const int fd = open_to_write(file, append);
    if (fd < 0) {
        out_line(open_error_message(errno, MSG_CREATION_ERROR));
    } else if (!file.device) {
        host_fs::mark_archive(fd);  // written to, as DOS marks it; the output goes on all the same
    }
    return fd;
}


// Whether the file cannot grow: its file system has no room left for the
// user, or it has reached the size limit this process (and so its
// programs) runs under.
bool no_room_left(int fd) {
    struct statvfs info;
    if (fstatvfs(fd, &info) == 0 && info.f_bavail == 0) {
        return true;
    }
    struct rlimit limit;
    struct stat st;
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && fstat(fd, &st) == 0 &&
           static_cast<rlim_t>(st.st_size) >= limit.rlim_cur;
}

}  // namespace

bool apply_redirections(const stage& one) {
    const int input = one.input.empty() ? -1 : open_input(one.input);
    if (!one.input.empty() && input < 0) {
        return false;
    }
    const int output = one.output.empty() ? -1 : open_output(one.output, one.append);
    if (!one.output.empty() && output < 0) {
        if (input >= 0) {
            close(input);
        }
        return false;
    }
    out_flush();
    if (input >= 0) {
        dup2(input, STDIN_FILENO);
        close(input);
    }
    if (output >= 0) {
        if (pending.active) {
            pending.saved_stdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        }
        dup2(output, STDOUT_FILENO);
        close(output);
    }
    return true;
}

int finish_redirections(int status) {
    if (!pending.active) {
        return status;
    }
    pending.active = false;
    out_flush();
    // A write that failed (the disk full, a size limit) ends the output;
    // a program that failed on a disk with no room left wrote no whole file.
    const int write_error = out_take_failure();
    if (pending.saved_stdout >= 0) {
        dup2(pending.saved_stdout, STDOUT_FILENO);
        close(pending.saved_stdout);
        pending.saved_stdout = -1;
    }
    replace_result result = replace_result::ok;
    if ((status & (KILLED_BY_SIGNAL | NOT_STARTED)) != 0) {
        // A program killed half way, or none that ran, wrote no whole
        // file: the old one stays, and the status says enough.
        discard_temp(&pending.temp);
        pending.folder.close();
        return status;
    }
    if (write_error != 0) {
        result = is_space_error(write_error) ? replace_result::disk_full : replace_result::target_failed;
    } else if (status != 0 && no_room_left(pending.temp.fd)) {
        result = replace_result::disk_full;
    } else {
        result = finish_temp(pending.folder, pending.mode, nullptr, &pending.temp);
    }
    discard_temp(&pending.temp);
    pending.folder.close();
    if (result == replace_result::ok) {
        return status;
    }
    out_line(replace_message(result));
    return status != 0 ? status : 1;
}
