/*
 * Starts a child program on pipes or a pseudo-terminal and gathers what it writes. The constructor
 * sets up the descriptors, forks, and starts the reader thread last; that thread appends to
 * output_ and errors_ under mutex_ and signals grown_, on which the waiting methods sleep or whose
 * effects they poll. The process id may be signalled only while reaped_ is false, a rule that
 * wait_exit and the destructor both keep. Teardown runs in a fixed order: kill and reap, stop and
 * join the reader, then close the descriptors it was using.
 */
#include "support/tova_process.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

namespace support {

namespace {

// A test writing to a program that has already ended must see EPIPE, not
// die of it.
const bool sigpipe_ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
}();

// An ignored signal stays ignored across execve, so without this reset the program would inherit
// the ignored SIGPIPE set above and behave differently than under a shell.
const int DEFAULT_SIGNALS[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ, SIGTSTP, SIGCHLD};

// Starts from fixed values, so nothing of the test's own environment leaks in. The map keeps one
// entry per name and the caller's value wins: a TZ of "CET-1" replaces "UTC0" instead of adding a
// second TZ.
std::vector<std::string> environment_of(const tova_options& options) {
    std::map<std::string, std::string> env = {
        {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"HOME", "/"}, {"TERM", "xterm"}, {"TZ", "UTC0"}, {"LANG", "C"},
    };
    for (const auto& [name, value] : options.env) env[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

// The pointers borrow the buffers of the strings, so texts must stay alive and unchanged until
// execve has run. The closing null is how execve finds the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Between fork and exec: only system calls.
[[noreturn]] void exec_child(const tova_options& options, char** argv, char** envp, int out_fd, int err_fd, int in_fd) {
    // A descriptor made by dup2 lacks close-on-exec, so the copies survive execve while the pipe
    // ends they came from close. A value of -1 leaves the terminal that forkpty has already put
    // there.
    if (in_fd >= 0) dup2(in_fd, 0);
    if (out_fd >= 0) dup2(out_fd, 1);
    dup2(err_fd, 2);
    for (int sig : DEFAULT_SIGNALS) signal(sig, SIG_DFL);
    // The signal mask also passes through execve; a signal blocked in the forking thread would
    // otherwise stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Writing past the limit raises SIGXFSZ, which the loop above has put back to its default.
    if (options.file_size_limit != RLIM_INFINITY) {
        const rlimit limit = {options.file_size_limit, options.file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // No core files from a crash: the status tells the test all it needs.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (options.run_as) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) != 0 || setgid(options.run_as->second) != 0 || setuid(options.run_as->first) != 0) {
            _exit(126);
        }
    }
    // Done after the change of user, so that user must be able to enter the folder. Exit codes
    // 125, 126 and 127 tell a failed chdir, a failed change of user and a failed execve apart.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(125);
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

tova_process::tova_process(const tova_options& options) {
    (void)sigpipe_ignored;
    // All strings and pointer arrays are built before the fork, because the child of a threaded
    // process must not allocate: another thread may have held the allocator's lock at that moment.
    std::vector<std::string> arg_texts = {options.program};
    arg_texts.insert(arg_texts.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_texts = environment_of(options);
    std::vector<char*> argv = pointers(arg_texts);
    std::vector<char*> envp = pointers(env_texts);

    int err[2];
    // Without close-on-exec the program would inherit the write end of its own input pipe and
    // never see end of input.
    if (pipe2(err, O_CLOEXEC) != 0) return;
    if (options.io == wiring::pipes) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            exec_child(options, argv.data(), envp.data(), out[1], err[1], in[0]);
        }
        // Parent and child both set the group, so it exists whichever of them runs first and a
        // kill by group cannot miss it.
        if (pid_ > 0) setpgid(pid_, pid_);
        // The child's ends must go here, or the reader would never see the end of the output pipe
        // while this process still held a writer.
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        out_read_ = out[0];
    } else {
        int out[2] = {-1, -1};
        if (options.io == wiring::terminal_output_to_pipe && pipe2(out, O_CLOEXEC) != 0) return;
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        int master = -1;
        // The child gets a new session, and so its own group, with the terminal as descriptors 0,
        // 1 and 2. In plain terminal mode out[1] is still -1, which leaves output on the terminal;
        // standard error goes to its pipe in either case.
        pid_ = forkpty(&master, nullptr, nullptr, &size);
        if (pid_ == 0) exec_child(options, argv.data(), envp.data(), out[1], err[1], -1);
        if (master >= 0) fcntl(master, F_SETFD, FD_CLOEXEC);
        // One descriptor may now serve as master_, input_ and out_read_ at once, hence the
        // comparisons with master_ before a close elsewhere.
        master_ = master;
        input_ = master;
        if (options.io == wiring::terminal_output_to_pipe) {
            close(out[1]);
            out_read_ = out[0];
        } else {
            out_read_ = master;
        }
    }
    close(err[1]);
    err_read_ = err[0];
    // After a failed fork no reader is started, and the destructor closes the descriptors stored
    // so far.
    if (pid_ <= 0) return;
    reader_ = std::thread([this] { read_loop(); });
}

tova_process::~tova_process() {
    if (pid_ > 0 && !reaped_) {
        kill_group();
        int status;
        waitpid(pid_, &status, 0);
        reaped_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // Joined before any close: the reader polls these descriptors, and a closed number could be
    // reused for something else under it.
    if (reader_.joinable()) reader_.join();
    if (input_ >= 0 && input_ != master_) close(input_);
    if (out_read_ >= 0 && out_read_ != master_) close(out_read_);
    if (err_read_ >= 0) close(err_read_);
    if (master_ >= 0) close(master_);
}

// Only while the program is not reaped: its group (its own, by setpgid or
// the new session) then reaches it and whatever it started, nothing else.
void tova_process::kill_group() {
    kill(-pid_, SIGKILL);
    // Reaches the program itself even if its group does not exist yet, as can happen right after
    // forkpty.
    kill(pid_, SIGKILL);
}

// Runs on the reader thread. The lock is held only around the flags and strings, not during poll
// or read, so callers can look at the output while the program is silent.
void tova_process::read_loop() {
    bool out_open = true;
    bool err_open = true;
    char buffer[65536];
    for (;;) {
        bool close_out = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) break;
            close_out = close_output_requested_ && out_open;
        }
        // The reader closes its own descriptor, so it cannot vanish in the middle of a poll. A
        // master stays open because it still carries the input; it is merely read no more for
        // output.
        if (close_out) {
            out_open = false;
            if (out_read_ != master_) {
                close(out_read_);
                out_read_ = -1;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            output_done_ = true;
            grown_.notify_all();
        }
        pollfd fds[2];
        int count = 0;
        // Each slot is an index into fds, or -1 for a closed stream. With output closed and errors
        // open, count is 1 and err_slot is 0.
        int out_slot = -1, err_slot = -1;
        if (out_open) {
            fds[count] = {out_read_, POLLIN, 0};
            out_slot = count++;
        }
        if (err_open) {
            fds[count] = {err_read_, POLLIN, 0};
            err_slot = count++;
        }
        if (count == 0) {
            // Nothing left to read; wait for the stop.
            sleep_ms(10);
            continue;
        }
        // The 20 ms limit bounds how long a stop or close request can go unnoticed while nothing
        // arrives.
        int n = poll(fds, static_cast<nfds_t>(count), 20);
        if (n <= 0) continue;
        for (int slot : {out_slot, err_slot}) {
            // A bare hang-up counts too: the read that follows then reports the end of the stream.
            if (slot < 0 || fds[slot].revents == 0) continue;
            ssize_t got = read(fds[slot].fd, buffer, sizeof buffer);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            if (got <= 0) {
                // End of the pipe, or EIO once the terminal's last user has gone.
                if (slot == out_slot) {
                    out_open = false;
                    output_done_ = true;
                } else {
                    err_open = false;
                    errors_done_ = true;
                }
            } else if (slot == out_slot) {
                output_.append(buffer, static_cast<size_t>(got));
            } else {
                errors_.append(buffer, static_cast<size_t>(got));
            }
            grown_.notify_all();
        }
    }
}

// Loops because a write may take only part of the bytes. A write error, such as EPIPE from an
// ended program, drops the rest without a report.
void tova_process::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && input_ >= 0) {
        ssize_t n = write(input_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void tova_process::close_input() {
    if (input_ >= 0 && input_ != master_) close(input_);
    if (input_ != master_) input_ = -1;
}

std::string tova_process::output() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string tova_process::errors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

size_t tova_process::output_size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.size();
}

// The end of output also wakes the wait, so a program that ends without the text does not cost the
// full timeout; the search is then repeated to give the answer. Taking output_size() before a send
// and passing it as from skips earlier matches.
bool tova_process::wait_for(const std::string& text, size_t from, int timeout_ms) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return grown_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] {
                               return (from <= output_.size() && output_.find(text, from) != std::string::npos) ||
                                      output_done_;
                           }) &&
           from <= output_.size() && output_.find(text, from) != std::string::npos;
}

// Each growth seen restarts the quiet period: with quiet_ms 50 and the last growth seen at 120 ms,
// it returns true at about 170 ms. Standard error does not count.
bool tova_process::wait_quiet(int quiet_ms, int timeout_ms) const {
    const long long deadline = now_ms() + timeout_ms;
    size_t last = output_size();
    long long since = now_ms();
    while (now_ms() < deadline) {
        sleep_ms(5);
        size_t now = output_size();
        if (now != last) {
            last = now;
            since = now_ms();
        } else if (now_ms() - since >= quiet_ms) {
            return true;
        }
    }
    return false;
}

void tova_process::close_output() {
    std::unique_lock<std::mutex> lock(mutex_);
    close_output_requested_ = true;
    // Waiting releases the lock, which lets the reader see the request and set output_done_.
    grown_.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [&] { return output_done_; });
}

bool tova_process::output_closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_done_;
}

// Returns the raw status from waitpid, to be taken apart with WIFEXITED and the like. A program
// that was never started or is already reaped gives nothing, so the status can be had only once.
std::optional<int> tova_process::wait_exit(int timeout_ms) {
    if (pid_ <= 0 || reaped_) return std::nullopt;
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        // Seen ended but not yet reaped: its id still holds the group, so
        // whatever it left running there can be ended by that id.
        siginfo_t info{};
        const int seen = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        // With WNOHANG a return of 0 can also mean still running; si_pid, zeroed beforehand, tells
        // the two apart.
        if (seen == 0 && info.si_pid == pid_) {
            kill(-pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            reaped_ = true;
            // The last bytes it wrote are read to their end.
            std::unique_lock<std::mutex> lock(mutex_);
            // Bounded, since a process that left the group could still hold a pipe open; the
            // status is returned even then.
            grown_.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [&] { return output_done_ && errors_done_; });
            return status;
        }
        if (seen < 0 && errno != EINTR) return std::nullopt;
        // Tested after the look at the child, so a timeout of 0 still notices a program that has
        // ended.
        if (now_ms() >= deadline) {
            kill_group();
            int status = 0;
            waitpid(pid_, &status, 0);
            reaped_ = true;
            return std::nullopt;
        }
        sleep_ms(2);
    }
}

// Picks lines by their prefix; from "VmHWM:  1234 kB" stol skips the blanks and stops at the unit,
// giving 1234. A figure whose line is absent stays -1.
tova_process::memory_figures tova_process::memory() const {
    memory_figures m;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    const std::pair<const char*, long*> fields[] = {
        {"VmHWM:", &m.peak},        {"RssFile:", &m.file}, {"RssShmem:", &m.shared},
        {"RssAnon:", &m.anonymous}, {"VmData:", &m.data},
    };
    while (std::getline(in, line)) {
        for (const auto& [name, value] : fields) {
            if (line.rfind(name, 0) == 0) *value = std::stol(line.substr(strlen(name)));
        }
    }
    return m;
}

bool tova_process::terminal_modes(termios* modes) const { return master_ >= 0 && tcgetattr(master_, modes) == 0; }

// Asks the terminal every 2 ms. With plain pipes there is no master, so it runs to the timeout and
// returns false.
bool tova_process::wait_canonical(bool canonical, int timeout_ms) const {
    const long long deadline = now_ms() + timeout_ms;
    while (now_ms() < deadline) {
        termios modes;
        if (terminal_modes(&modes) && ((modes.c_lflag & ICANON) != 0) == canonical) return true;
        sleep_ms(2);
    }
    return false;
}

}  // namespace support
