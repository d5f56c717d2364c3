#include "support/process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace support {

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

void kill_and_reap(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void sleep_ms(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

::testing::AssertionResult ended_quietly(const std::string& ended, const std::string& errors,
                                         const std::string& wanted) {
    if (ended != wanted) {
        return ::testing::AssertionFailure() << "ended with " << ended << ", not " << wanted << "; errors: " << errors;
    }
    if (!errors.empty()) return ::testing::AssertionFailure() << "ended with " << ended << " but wrote: " << errors;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ended_quietly(int exit_code, const std::string& errors, int wanted) {
    const std::string ended = exit_code < 0 ? std::string("no exit") : "exit " + std::to_string(exit_code);
    return ended_quietly(ended, errors, "exit " + std::to_string(wanted));
}

std::optional<int> wait_bounded(pid_t pid, int timeout_ms) {
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (now_ms() > deadline) {
            kill_and_reap(pid);
            return std::nullopt;
        }
        sleep_ms(2);
    }
}

std::optional<process_stat> stat_of(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    char line[512] = "";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const ssize_t n = read(fd, line, sizeof line - 1);
    close(fd);
    // The fields follow the name, which is in parentheses and may hold any.
    const char* close_paren = n > 0 ? strrchr(line, ')') : nullptr;
    process_stat st;
    int session = 0, tty = 0;
    if (close_paren == nullptr || sscanf(close_paren + 1, " %c %d %d %d %d %d", &st.state, &st.parent, &st.group,
                                         &session, &tty, &st.terminal_group) != 6) {
        return std::nullopt;
    }
    return st;
}

bool wait_blocked(pid_t pid, int timeout_ms) {
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        const std::optional<process_stat> st = stat_of(pid);
        if (!st) return false;
        if (st->state == 'S') return true;
        if (now_ms() > deadline) return false;
        sleep_ms(1);
    }
}

bool wait_group_blocked(pid_t group, int timeout_ms) {
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        bool any = false, all_asleep = true;
        if (DIR* proc = opendir("/proc")) {
            while (const dirent* d = readdir(proc)) {
                const pid_t pid = atoi(d->d_name);
                const std::optional<process_stat> st = pid > 0 ? stat_of(pid) : std::nullopt;
                if (!st || st->group != group) continue;
                any = true;
                // Asleep, stopped or ended: none of them writes any more.
                all_asleep = all_asleep && strchr("SZTt", st->state) != nullptr;
            }
            closedir(proc);
        }
        if (any && all_asleep) return true;
        if (now_ms() > deadline) return false;
        sleep_ms(5);  // each look reads all of /proc
    }
}

std::vector<std::string> environment_with(const std::vector<std::string>& settings,
                                          const std::vector<std::string>& dropped) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool left_out = false;
        // The code page a run is given holds for every program it starts.
        const bool code_page = text.rfind("TOVA_CODEPAGE=", 0) == 0;
        for (const std::string& prefix : dropped) left_out = left_out || (!code_page && text.rfind(prefix, 0) == 0);
        for (const std::string& setting : settings) {
            const size_t name_end = setting.find('=') + 1;
            left_out = left_out || text.compare(0, name_end, setting, 0, name_end) == 0;
        }
        if (!left_out) env.push_back(text);
    }
    // A later setting of a name replaces an earlier one.
    for (size_t i = 0; i < settings.size(); ++i) {
        const size_t name_end = settings[i].find('=') + 1;
        bool replaced = false;
        for (size_t j = i + 1; j < settings.size(); ++j) {
            replaced = replaced || settings[j].compare(0, name_end, settings[i], 0, name_end) == 0;
        }
        if (!replaced) env.push_back(settings[i]);
    }
    return env;
}

spawned spawn(const spawn_options& options) {
    std::vector<std::string> arg_texts = options.argv;
    std::vector<std::string> env_texts = options.env;
    std::vector<char*> argv = pointers(arg_texts);
    std::vector<char*> envp = pointers(env_texts);
    spawned child;
    int to_child[2];
    int from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return child;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return child;
    }
    // Between fork and exec: only system calls.
    child.pid = fork();
    if (child.pid == 0) {
        int tty = -1;
        if (!options.terminal.empty()) {
            setsid();
            tty = open(options.terminal.c_str(), O_RDWR);  // becomes the controlling terminal
            dup2(tty, STDIN_FILENO);
        } else {
            dup2(to_child[0], STDIN_FILENO);
        }
        dup2(options.output_to_terminal && tty >= 0 ? tty : from_child[1], STDOUT_FILENO);
        if (options.errors_to_null) {
            const int null_fd = open("/dev/null", O_WRONLY);
            if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
        }
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        if (options.closed_fd >= 0) close(options.closed_fd);
        // The child starts with its three standard descriptors alone, as
        // from a shell: whatever runs the tests may leave others open here,
        // and they would count against a limit the child is given.
        syscall(SYS_close_range, 3U, ~0U, 0U);
        if (options.search_path) {
            execvpe(argv[0], argv.data(), envp.data());
        } else {
            execve(argv[0], argv.data(), envp.data());
        }
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    if (child.pid < 0) {
        close(to_child[1]);
        close(from_child[0]);
        return child;
    }
    child.input = to_child[1];
    child.output = from_child[0];
    return child;
}

bool read_until(spawned* child, const std::string& text, std::string* out, int timeout_ms) {
    const long long deadline = now_ms() + timeout_ms;
    char buffer[4096];
    while (out->find(text) == std::string::npos) {
        const long long left = deadline - now_ms();
        pollfd ready = {child->output, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t n = read(child->output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out->append(buffer, static_cast<size_t>(n));
    }
    return true;
}

run_outcome finish(spawned* child, const std::string& input, int timeout_ms) {
    run_outcome result;
    if (child->pid <= 0) return result;
    // A program that stops reading early must not end the test.
    signal(SIGPIPE, SIG_IGN);
    size_t fed = 0;
    if (child->input >= 0 && input.empty()) {
        close(child->input);
        child->input = -1;
    } else if (child->input >= 0) {
        fcntl(child->input, F_SETFL, O_NONBLOCK);
    }
    // Input and output both go through pipes: fed and drained together,
    // so that neither side can block the other.
    const long long deadline = now_ms() + timeout_ms;
    bool timed_out = false;
    while (child->output >= 0 || child->input >= 0) {
        const long long left = deadline - now_ms();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p[2];
        int count = 0;
        if (child->output >= 0) p[count++] = {child->output, POLLIN, 0};
        if (child->input >= 0) p[count++] = {child->input, POLLOUT, 0};
        if (poll(p, static_cast<nfds_t>(count), static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < count; ++k) {
            if (p[k].fd == child->output && (p[k].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buf[65536];
                const ssize_t n = read(child->output, buf, sizeof buf);
                if (n > 0) {
                    result.out.append(buf, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(child->output);
                    child->output = -1;
                }
            } else if (p[k].fd == child->input && (p[k].revents & (POLLOUT | POLLHUP | POLLERR))) {
                const ssize_t n = write(child->input, input.data() + fed, input.size() - fed);
                if (n > 0) fed += static_cast<size_t>(n);
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == input.size()) {
                    close(child->input);
                    child->input = -1;
                }
            }
        }
    }
    for (int* fd : {&child->input, &child->output}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (timed_out) {
        kill_and_reap(child->pid);
    } else {
        result.status = wait_bounded(child->pid, static_cast<int>(deadline - now_ms()) + 1000);
    }
    child->pid = -1;
    return result;
}

run_outcome run_program(const spawn_options& options, const std::string& input, int timeout_ms) {
    spawned child = spawn(options);
    return finish(&child, input, timeout_ms);
}

child_process::~child_process() {
    if (pid_ > 0 && !reaped_) kill_and_reap(pid_);
}

void child_process::start(const std::function<void()>& body) {
    pid_ = fork();
    if (pid_ == 0) {
        body();
        _exit(0);
    }
    reaped_ = false;
}

std::string child_process::wait(int timeout_ms) {
    if (!reaped_) {
        const std::optional<int> status = wait_bounded(pid_, timeout_ms);
        reaped_ = true;
        hung_ = !status;
        status_ = status.value_or(0);
    }
    return hung_ ? "hung" : describe_status(status_);
}

}  // namespace support
