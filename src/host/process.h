// Starting a program and waiting for it the way a DOS machine runs one in
// the foreground: while it runs, the break keys (Ctrl-C, Ctrl-\) are the
// child's alone, and a failed start is told apart from the program's own
// exit code.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

// Whether the path leads to a file this process may run: a folder may be
// searchable, but it is no program.
bool is_executable_file(const std::string& path);

// While one lives, this process ignores SIGINT and SIGQUIT; the actions
// before it come back when it goes.
class breaks_ignored {
public:
    breaks_ignored();
    ~breaks_ignored();
    breaks_ignored(const breaks_ignored&) = delete;
    breaks_ignored& operator=(const breaks_ignored&) = delete;

private:
    struct sigaction old_int_ {};
    struct sigaction old_quit_ {};
};

// Waits for a child, riding out signals; false when it cannot be waited for.
bool wait_for(pid_t child, int* wait_status);

// How a child ended, from its wait status.
struct child_end {
    enum kind { exited, killed, unknown };
    kind how = unknown;
    int number = 0;  // the exit code, or the signal that killed it
};
child_end end_of(int wait_status);

struct spawn_options {
    // Signals set back to their default actions in the child.
    std::vector<int> default_signals;
    // The child starts with no signal blocked; else with this process's mask.
    bool unblock_all = false;
    // When set, the program run is the file open on this descriptor
    // (argv[0] only names it): what was opened and checked is what runs,
    // whatever has taken its name since. A script is run through it too.
    int program_fd = -1;
};

// A program started with execve: argv[0] is the program's path. The break
// keys are ignored here from the fork on (blocked around it, so no break
// falls between) until wait returns or the child is dropped.
// The children running now: each child_process's, and others a caller
// forks itself (tovacmd's pipeline stages) and tells of.
void child_running(pid_t pid);
void child_ended(pid_t pid);
// Ends every child running now by sig (by SIGKILL when it is still there
// seconds later), and reaps them; for a process that is ending by sig, so
// that nothing it started goes on without it. Safe in a signal handler.
void end_running_children(int sig);

class child_process {
public:
    child_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const spawn_options& options);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // False when the system gave no process.
    bool forked() const { return pid_ > 0; }
    // The errno of a failed execve, 0 when the program runs (or no process).
    int exec_error() const { return exec_error_; }
    // The errno that kept the process from being made (no descriptors for
    // the report pipe, no process), 0 when it was.
    int start_error() const { return start_error_; }
    // Waits for the child and gives the break keys back; false when it
    // cannot be waited for.
    bool wait(int* wait_status);

private:
    pid_t pid_ = -1;
    int exec_error_ = 0;
    int start_error_ = 0;
    std::optional<breaks_ignored> deaf_;  // while the child runs
};

}  // namespace host
