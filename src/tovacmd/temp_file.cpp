#include "tovacmd/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/process.h"
#include "host_fs/leftovers.h"

namespace {

constexpr int NAME_ATTEMPTS = 100;

// The named temporary file a terminating signal removes. The name is
// written before the folder is set, and the folder cleared first, so the
// handler never reads a name half written.
// Every signal whose default ends the process, but a fault of its own.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
volatile sig_atomic_t armed_dir = -1;
char armed_name[64];
bool handlers_set = false;

void remove_and_end(int sig) {
    host::end_running_children(sig);
    const int dir = armed_dir;
    if (dir >= 0) {
        unlinkat(dir, armed_name, 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

// The handlers, set once; a signal that was ignored stays ignored.
void set_ending_handlers() {
    if (handlers_set) {
        return;
    }
    handlers_set = true;
    for (int sig : ENDING_SIGNALS) {
        struct sigaction earlier {};
        sigaction(sig, nullptr, &earlier);
        if (earlier.sa_handler == SIG_DFL) {
            struct sigaction remove {};
            remove.sa_handler = remove_and_end;
            sigfillset(&remove.sa_mask);
            sigaction(sig, &remove, nullptr);
        }
    }
}

namespace {

// Arms (or, with dir_fd -1, disarms) the removal.
void arm(int dir_fd, const std::string& name) {
    armed_dir = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (dir_fd < 0 || name.size() >= sizeof armed_name) {
        return;
    }
    set_ending_handlers();
    name.copy(armed_name, name.size());
    armed_name[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    armed_dir = dir_fd;
}

// Gives the temporary file the first free name of this process's own:
// make(name) makes the entry, false with EEXIST where the name is taken.
// The name is armed before it exists, so that no signal falls between.
template <typename Make>
bool make_named(int dir_fd, temp_file* temp, Make make) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = host_fs::temporary_name();
        arm(dir_fd, name);
        if (make(name)) {
            temp->name = name;
            return true;
        }
        arm(-1, "");
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Whether an unnamed file can be given a name later (through its
// descriptor under /proc), asked once.
bool can_name_unnamed_files() {
    static const bool can = access("/proc/self/fd", X_OK) == 0;
    return can;
}

}  // namespace

bool open_temp(int dir_fd, mode_t mode, temp_file* temp) {
    temp->dir_fd = dir_fd;
    temp->name.clear();
    // Whether the file is named now or later, or never (a new file linked
    // under its name at once), the folder is claimed first, and what ended
    // writers left here goes.
    host_fs::claim_folder(dir_fd);
#ifdef O_TMPFILE
    if (can_name_unnamed_files()) {
        temp->fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (temp->fd >= 0) {
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;
        }
    }
#endif
    return make_named(dir_fd, temp, [&](const std::string& name) {
        temp->fd = openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return temp->fd >= 0;
    });
}

bool name_temp(temp_file* temp) {
    if (!temp->name.empty()) {
        return true;
    }
    const std::string handle = "/proc/self/fd/" + std::to_string(temp->fd);
    return make_named(temp->dir_fd, temp, [&](const std::string& name) {
        return linkat(AT_FDCWD, handle.c_str(), temp->dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

void temp_placed(temp_file* temp) {
    arm(-1, "");
    temp->name.clear();
}

void discard_temp(temp_file* temp) {
    const int error = errno;
    if (!temp->name.empty()) {
        // Only while the name is still the file's: an undone replace may
        // have left another's file there.
        struct stat named;
        struct stat own;
        if (fstatat(temp->dir_fd, temp->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(temp->fd, &own) == 0 &&
            named.st_dev == own.st_dev && named.st_ino == own.st_ino) {
            unlinkat(temp->dir_fd, temp->name.c_str(), 0);
        }
        temp->name.clear();
    }
    if (temp->fd >= 0) {
        close(temp->fd);
        temp->fd = -1;
    }
    arm(-1, "");
    errno = error;
}
