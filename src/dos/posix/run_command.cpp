// Runs a command line through the interpreter named by COMSPEC, as DOS's
// EXEC does: the program itself with "/c" and the text, never a host shell.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console_output.h"
#include "dos/dos.h"
#include "host_fs/host_fs.h"
#include "terminal.h"

extern char** environ;

namespace {

// DOS's command tail holds 127 bytes: " /c ", the text, and the CR.
constexpr size_t MAX_COMMAND_LENGTH = 123;
// Nothing was started; as a status it cannot be mistaken for a child's
// exit code with no signal.
constexpr uint16_t NOT_STARTED = 0xFFFF;
constexpr const char* CURDIRS_NAME = "TOVA_CURDIRS";
constexpr const char* PINS_NAME = "TOVA_PINS";

int interpreter_missing = 0;

bool is_variable(const char* entry, const char* name) {
    const size_t length = strlen(name);
    return strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// The child gets the drive state and the names as they were shown.
std::vector<std::string> child_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (is_variable(*e, CURDIRS_NAME) || is_variable(*e, PINS_NAME)) continue;
        env.emplace_back(*e);
    }
    env.push_back(std::string(CURDIRS_NAME) + "=" + host_fs::curdirs_for_child());
    env.push_back(std::string(PINS_NAME) + "=" + host_fs::pins_for_child());
    return env;
}

// The child's status as DOS's exit word: the code in the low byte, the way
// it ended (here the signal) in the high byte.
uint16_t exit_word(int status) {
    if (WIFEXITED(status)) return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
    if (WIFSIGNALED(status)) return static_cast<uint16_t>((WTERMSIG(status) & 0xFF) << 8);
    return NOT_STARTED;
}

void write_errno(int fd, int error) {
    const char* p = reinterpret_cast<const char*>(&error);
    size_t left = sizeof error;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// 0 when the exec went through (the pipe closed on it), else its errno.
int read_errno(int fd) {
    int error = 0;
    char* p = reinterpret_cast<char*>(&error);
    size_t got = 0;
    while (got < sizeof error) {
        ssize_t n = read(fd, p + got, sizeof error - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got == sizeof error ? error : 0;
}

}  // namespace

uint16_t dos_run_command(const char* text) {
    interpreter_missing = 0;
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    if (length > MAX_COMMAND_LENGTH) return NOT_STARTED;
    std::string command(text, length);

    const char* comspec = getenv("COMSPEC");
    if (comspec == nullptr || comspec[0] == 0) {
        interpreter_missing = 1;
        return NOT_STARTED;
    }
    std::string program = comspec;
    std::vector<std::string> env_text = child_environment();
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    char slash_c[] = "/c";
    char* argv[] = {program.data(), slash_c, command.data(), nullptr};

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (pipe(report) != 0) return NOT_STARTED;
    fcntl(report[0], F_SETFD, FD_CLOEXEC);
    fcntl(report[1], F_SETFD, FD_CLOEXEC);

    // The child gets the screen as it stands and the terminal as it was.
    console::flush_output();
    terminal::restore();
    // The child may change the modes from its start on, so a signal that
    // ends the program meanwhile must set the start modes in full.
    terminal::forget_modes();

    // Ctrl-C while the child runs is the child's, as on DOS: the parent
    // ignores it from the fork on. Blocked around the fork, so that no
    // break falls between the fork and the ignore.
    sigset_t breaks, old_mask;
    sigemptyset(&breaks);
    sigaddset(&breaks, SIGINT);
    sigaddset(&breaks, SIGQUIT);
    sigprocmask(SIG_BLOCK, &breaks, &old_mask);

    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        execve(argv[0], argv, envp.data());
        write_errno(report[1], errno);
        _exit(127);
    }

    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (pid > 0) {
        sigaction(SIGINT, &ignore, &old_int);
        sigaction(SIGQUIT, &ignore, &old_quit);
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return NOT_STARTED;
    }

    int exec_error = read_errno(report[0]);
    close(report[0]);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    terminal::forget_modes();

    if (exec_error != 0) {
        interpreter_missing = exec_error == ENOENT || exec_error == ENOTDIR;
        return NOT_STARTED;
    }
    if (waited < 0) return NOT_STARTED;
    return exit_word(status);
}

int dos_interpreter_missing() { return interpreter_missing; }
