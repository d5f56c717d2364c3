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
#include <set>
#include <utility>

namespace {

constexpr int NAME_ATTEMPTS = 100;
constexpr const char* TEMP_PREFIX = ".tovacmd-";

std::string temp_name(int attempt) { return TEMP_PREFIX + std::to_string(getpid()) + "-" + std::to_string(attempt); }

// The process a temporary name was made by: ".tovacmd-PID-N"; 0 for a name
// of another form.
pid_t maker_of(const char* name) {
    const size_t prefix = std::char_traits<char>::length(TEMP_PREFIX);
    if (std::char_traits<char>::compare(name, TEMP_PREFIX, prefix) != 0) {
        return 0;
    }
    const char* p = name + prefix;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(p, &end, 10);
    if (errno != 0 || end == p || *end != '-' || pid <= 0 || *p < '0' || *p > '9') {
        return 0;
    }
    const char* attempt = end + 1;
    if (*attempt == '\0') {
        return 0;
    }
    for (const char* q = attempt; *q != '\0'; ++q) {
        if (*q < '0' || *q > '9') {
            return 0;
        }
    }
    return static_cast<pid_t>(pid);
}

// Removes the temporary files a killed writer left in the folder: named by
// a process that is gone, regular files of this user. Once per folder and
// process, so that a command over many files reads each folder once.
void sweep_left_temporaries(int dir_fd) {
    static std::set<std::pair<dev_t, ino_t>> swept;
    struct stat folder;
    if (fstat(dir_fd, &folder) != 0 || !swept.insert({folder.st_dev, folder.st_ino}).second) {
        return;
    }
    const int list_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) {
        return;
    }
    DIR* dir = fdopendir(list_fd);
    if (dir == nullptr) {
        close(list_fd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const pid_t maker = maker_of(entry->d_name);
        if (maker == 0 || maker == getpid() || kill(maker, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat info;
        if (fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid()) {
            unlinkat(dir_fd, entry->d_name, 0);
        }
    }
    closedir(dir);
}

// The named temporary file a terminating signal removes. The name is
// written before the folder is set, and the folder cleared first, so the
// handler never reads a name half written.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};
volatile sig_atomic_t armed_dir = -1;
char armed_name[64];
bool handlers_set = false;

void remove_and_end(int sig) {
    const int dir = armed_dir;
    if (dir >= 0) {
        unlinkat(dir, armed_name, 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ENDING_SIGNALS) {
        sigaddset(&set, sig);
    }
    return set;
}

// The handlers, set once; a signal that was ignored stays ignored.
void set_handlers() {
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

// Arms (or, with dir_fd -1, disarms) the removal.
void arm(int dir_fd, const std::string& name) {
    armed_dir = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (dir_fd < 0 || name.size() >= sizeof armed_name) {
        return;
    }
    set_handlers();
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
        const std::string name = temp_name(attempt);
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
    // under its name at once), what killed writers left here goes first.
    sweep_left_temporaries(dir_fd);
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
    if (temp->fd >= 0) {
        close(temp->fd);
        temp->fd = -1;
    }
    if (!temp->name.empty()) {
        unlinkat(temp->dir_fd, temp->name.c_str(), 0);
        temp->name.clear();
    }
    arm(-1, "");
    errno = error;
}

ending_signals_held::ending_signals_held() {
    const sigset_t set = ending_set();
    sigprocmask(SIG_BLOCK, &set, &old_);
}

ending_signals_held::~ending_signals_held() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
