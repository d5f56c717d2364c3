// Forked stand-ins for the program: the machine's state is per process, so
// every scenario runs dos_start and its reads in a child of its own, with
// standard input on a pseudo-terminal or a pipe, and reports back through
// a pipe of its own.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "support/process.h"
#include "support/pty.h"

namespace console_harness {

constexpr int WAIT_MS = 5000;

using support::child_process;
using support::now_ms;

inline void start_machine() {
    static char name[] = "tova";
    static char* argv[] = {name, nullptr};
    dos_start(1, argv);
}

inline void write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// One line of text from the child to the test.
inline void report(int fd, const std::string& text) { write_all(fd, text + "\n"); }

// What a read gave: a key code in decimal, "EOF", or "line:" and the text.
inline std::string key_text(int code) { return code == DOS_END_OF_INPUT ? "EOF" : std::to_string(code); }

// Reads up to count lines within the time allowed; fewer when the child
// fell silent or went away.
// What arrived after the last whole line read, by descriptor; forgotten
// when the descriptor is closed through close_fd.
inline std::string& unread_part(int fd) {
    static std::string rest_by_fd[1024];
    return rest_by_fd[fd];
}

inline std::vector<std::string> read_lines(int fd, size_t count, int timeout_ms = WAIT_MS) {
    std::vector<std::string> lines;
    std::string& rest = unread_part(fd);
    long long deadline = now_ms() + timeout_ms;
    while (lines.size() < count) {
        size_t nl = rest.find('\n');
        if (nl != std::string::npos) {
            lines.push_back(rest.substr(0, nl));
            rest.erase(0, nl + 1);
            continue;
        }
        long long left = deadline - now_ms();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.append(buf, static_cast<size_t>(n));
    }
    return lines;
}

// Whatever arrives on fd until it has been quiet for quiet_ms, or until
// want bytes came.
inline std::string read_output(int fd, size_t want, int quiet_ms = 300) {
    std::string out;
    long long deadline = now_ms() + WAIT_MS;
    while (out.size() < want && now_ms() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) break;
        char buf[65536];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

struct pipe_pair {
    int read_end = -1;
    int write_end = -1;
};

inline pipe_pair make_pipe() {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) return {};
    return {fds[0], fds[1]};
}

inline void close_fd(int& fd) {
    if (fd >= 0) {
        unread_part(fd).clear();
        close(fd);
    }
    fd = -1;
}

using support::pty;

// A program run as a shell runs a job, so that a stop takes effect (it
// does only in a process group a shell could continue): the session leader
// plays the shell, runs program in a foreground group of its own, tells
// the test its pid, then "stopped" at each of its stops. program reports
// through the descriptor it is given.
struct foreground_job {
    pty term;
    pipe_pair results = make_pipe();
    pipe_pair shell = make_pipe();
    pipe_pair go = make_pipe();
    child_process leader;
    pid_t program = -1;

    explicit foreground_job(const std::function<void(int report_fd)>& body) {
        leader.start([&] {
            term.attach_in_child();
            close(results.read_end);
            close(shell.read_end);
            pid_t child = fork();
            if (child == 0) {
                setpgid(0, 0);
                char c;
                while (read(go.read_end, &c, 1) < 0 && errno == EINTR) {
                }
                body(results.write_end);
                _exit(0);
            }
            setpgid(child, child);
            tcsetpgrp(0, child);
            write_all(go.write_end, "g");
            report(shell.write_end, std::to_string(child));
            for (;;) {
                int status = 0;
                pid_t r = waitpid(child, &status, WUNTRACED);
                if (r < 0 && errno == EINTR) continue;
                if (r < 0 || !WIFSTOPPED(status)) break;
                report(shell.write_end, "stopped");
            }
        });
        close_fd(results.write_end);
        close_fd(shell.write_end);
        std::vector<std::string> pid_line = read_lines(shell.read_end, 1);
        if (pid_line.size() == 1) program = std::stoi(pid_line[0]);
    }
    ~foreground_job() {
        for (int* fd : {&results.read_end, &shell.read_end, &go.read_end, &go.write_end}) close_fd(*fd);
    }
    // Whether the shell saw the program stop, with the terminal back in the
    // modes it had at start.
    bool stopped_in_start_modes() {
        return read_lines(shell.read_end, 1) == std::vector<std::string>{"stopped"} && term.at_start_modes();
    }
    // Continues the program; whether it takes key mode again.
    bool continued_in_key_mode() {
        kill(program, SIGCONT);
        return term.wait_until(&pty::in_key_mode);
    }
};

}  // namespace console_harness
