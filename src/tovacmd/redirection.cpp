#include "tovacmd/redirection.h"

#include "tovacmd/dos_device.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/dos_text.h"
#include "tovacmd/file_open.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"

#include <cerrno>
#include <unistd.h>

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
    if (file.host_path.empty()) {  // a device the host lacks
        out_line(MSG_CREATION_ERROR);
        return -1;
    }
    const int fd = open_to_write(file, append);
    if (fd < 0) {
        out_line(open_error_message(errno, MSG_CREATION_ERROR));
    }
    return fd;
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
        dup2(output, STDOUT_FILENO);
        close(output);
    }
    return true;
}
