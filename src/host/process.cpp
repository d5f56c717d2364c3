#include "host/process.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "host/io.h"

namespace host {

namespace {
// The children running now, for end_running_children (read in a signal
// handler): 0 marks a free slot.
constexpr int CHILD_SLOTS = 32;
volatile sig_atomic_t running[CHILD_SLOTS] = {};
}  // namespace
namespace {

// The pointers lead into texts, which must outlive them unchanged; the closing null ends the list
// for execve.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// 0 when the exec went through (the pipe closed on it), else its errno.
int read_exec_error(int fd) {
    int error = 0;
    char* p = reinterpret_cast<char*>(&error);
    size_t got = 0;
    while (got < sizeof error) {
        const ssize_t n = read(fd, p + got, sizeof error - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got == sizeof error ? error : 0;
}

// In the child: runs the file open on fd. A script's interpreter reads the
// script through the descriptor, so that one is kept open across the exec
// (the kernel refuses a script whose descriptor would close, before
// anything is changed).
void run_opened(int fd, char* const* argv, char* const* env) {
    execveat(fd, "", argv, env, AT_EMPTY_PATH);
    if (errno != ENOENT) return;
    const int flags = fcntl(fd, F_GETFD);
    if (flags < 0 || fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) return;
    execveat(fd, "", argv, env, AT_EMPTY_PATH);
}

}  // namespace

breaks_ignored::breaks_ignored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
}

breaks_ignored::~breaks_ignored() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
}

bool wait_for(pid_t child, int* wait_status) {
    for (;;) {
        if (waitpid(child, wait_status, 0) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

child_end end_of(int wait_status) {
    child_end end;
    if (WIFEXITED(wait_status)) {
        end.how = child_end::exited;
        end.number = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        end.how = child_end::killed;
        end.number = WTERMSIG(wait_status);
    }
    return end;
}

child_process::child_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const spawn_options& options) {
    // Made before the fork: the child may only call what is safe there.
    std::vector<std::string> argv_texts = argv;
    std::vector<std::string> env_texts = env;
    std::vector<char*> child_argv = pointers_to(argv_texts);
    std::vector<char*> child_env = pointers_to(env_texts);
    sigset_t none;
    sigemptyset(&none);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (!make_pipe(report)) {
        start_error_ = errno;
        return;
    }

    sigset_t breaks, old_mask;
    sigemptyset(&breaks);
    sigaddset(&breaks, SIGINT);
    sigaddset(&breaks, SIGQUIT);
    sigprocmask(SIG_BLOCK, &breaks, &old_mask);

    pid_ = fork();
    if (pid_ < 0) start_error_ = errno;
    if (pid_ == 0) {
        close(report[0]);
        for (int sig : options.default_signals) signal(sig, SIG_DFL);
        sigprocmask(SIG_SETMASK, options.unblock_all ? &none : &old_mask, nullptr);
        if (options.program_fd < 0) {
            execve(child_argv[0], child_argv.data(), child_env.data());
        } else {
            run_opened(options.program_fd, child_argv.data(), child_env.data());
        }
        const int error = errno;
        write_all(report[1], reinterpret_cast<const char*>(&error), sizeof error);
        _exit(127);
    }
    if (pid_ > 0) {
        deaf_.emplace();
        child_running(pid_);
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    close(report[1]);
    if (pid_ > 0) exec_error_ = read_exec_error(report[0]);
    close(report[0]);
}

child_process::~child_process() {
    if (pid_ > 0) {
        int ignored;
        wait_for(pid_, &ignored);
        child_ended(pid_);
    }
}

bool child_process::wait(int* wait_status) {
    if (pid_ <= 0) return false;
    const bool waited = wait_for(pid_, wait_status);
    child_ended(pid_);
    deaf_.reset();
    pid_ = -1;
    return waited;
}

void child_running(pid_t pid) {
    for (volatile sig_atomic_t& slot : running) {
        if (slot == 0) {
            slot = pid;
            return;
        }
    }
}

void child_ended(pid_t pid) {
    for (volatile sig_atomic_t& slot : running) {
        if (slot == pid) slot = 0;
    }
}

void end_running_children(int sig) {
    // Children that let the signal pass are given a few seconds, then killed.
    constexpr int POLLS = 300;
    constexpr long POLL_NS = 10 * 1000 * 1000;
    bool any = false;
    for (volatile sig_atomic_t& slot : running) {
        if (slot > 0) {
            kill(slot, sig);
            any = true;
        }
    }
    for (int i = 0; any && i < POLLS; ++i) {
        any = false;
        for (volatile sig_atomic_t& slot : running) {
            if (slot <= 0) continue;
            int status;
            const pid_t r = waitpid(slot, &status, WNOHANG);
            if (r == slot || (r < 0 && errno != EINTR)) {
                slot = 0;
            } else {
                any = true;
            }
        }
        if (any) {
            const struct timespec pause = {0, POLL_NS};
            nanosleep(&pause, nullptr);
        }
    }
    for (volatile sig_atomic_t& slot : running) {
        if (slot <= 0) continue;
        kill(slot, SIGKILL);
        int status;
        while (waitpid(slot, &status, 0) < 0 && errno == EINTR) {
        }
        slot = 0;
    }
}

bool is_executable_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace host
