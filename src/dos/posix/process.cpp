// Start, memory and end of the program on the host.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "console_output.h"
#include "dos/dos.h"
#include "host_fs/host_fs.h"
#include "screen_size.h"
#include "terminal.h"

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The running program's own path: the kernel's word for it where there is
// one, else argv[0] as the shell found it (beside the working directory or
// on PATH).
std::string own_path(const char* argv0) {
    char link[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
    if (n > 0) return std::string(link, static_cast<size_t>(n));
    if (argv0 == nullptr || argv0[0] == 0) return "";
    std::string name = argv0;
    if (name.find('/') == std::string::npos) {
        const char* path = getenv("PATH");
        std::string dirs = path ? path : "";
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) {
                name = candidate;
                break;
            }
            start = end + 1;
        }
        if (name.find('/') == std::string::npos) return "";
    }
    // Made absolute now: the working directory moves with the current
    // directory later on.
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved)) return resolved;
    return name;
}

// As DOS sets COMSPEC when it boots: the interpreter installed beside the
// program. A COMSPEC the user set, even to nothing, is left as it is.
void set_default_comspec(const char* argv0) {
    if (getenv("COMSPEC") != nullptr) return;
    std::string self = own_path(argv0);
    if (self.empty()) return;
    std::string interpreter = folder_of(self) + "/tovacmd";
    setenv("COMSPEC", interpreter.c_str(), 1);
}

}  // namespace

void dos_start(int argc, char** argv) {
    host_fs::open_standard_descriptors();
    char message[160];
    long limit = 0;
    if (host_fs::working_dir_out_of_reach(&limit)) {
        snprintf(message, sizeof message,
                 "tova: the current directory lies deeper than the %ld bytes a path may have\n", limit);
        dos_write_error(message, strlen(message));
        _exit(2);
    }
    if (screen_too_small(message, sizeof message)) {
        dos_write_error(message, strlen(message));
        _exit(2);
    }
    host_fs::init_from_environment();
    set_default_comspec(argc > 0 ? argv[0] : nullptr);
    terminal::start();
}

void* dos_alloc(size_t size) { return calloc(1, size); }

void dos_exit(int status) {
    console::flush_output();
    terminal::restore();
    _exit(status);
}
