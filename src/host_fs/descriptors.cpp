// The standard descriptors a program may be started without.
#include <fcntl.h>
#include <unistd.h>

#include "host_fs/host_fs.h"

namespace host_fs {

void open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        // The lowest free descriptor is this one, as those below are open.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

}  // namespace host_fs
