// Child processes for the tests: programs started with their input and
// output on pipes (or a terminal), functions run in a forked child, every
// wait bounded and every child reaped.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace support {

// Milliseconds since an arbitrary start.
long long now_ms();
void sleep_ms(int ms);

// The text as one word of a POSIX shell command line, quoted.
std::string shell_quote(const std::string& text);

// A wait status in short words: "exit 1", "signal 9", "status N".
std::string describe_status(int status);

// Whether a child ended quietly: as wanted (in describe_status's words)
// and with nothing on its standard error; a failure says which it missed.
::testing::AssertionResult ended_quietly(const std::string& ended, const std::string& errors,
                                         const std::string& wanted = "exit 0");
// The same for an exit code (negative when the child did not exit).
::testing::AssertionResult ended_quietly(int exit_code, const std::string& errors, int wanted = 0);

// The child's wait status once it has ended; nothing when it did not end
// in time, and then it and its process group are killed and reaped.
std::optional<int> wait_bounded(pid_t pid, int timeout_ms);

// What /proc tells of a process.
struct process_stat {
    char state = 0;  // 'R' running, 'S' asleep, 'Z' ended, ...
    pid_t parent = 0;
    pid_t group = 0;
    pid_t terminal_group = 0;  // the foreground group of its terminal
};
std::optional<process_stat> stat_of(pid_t pid);

// Waits until the process sleeps in the kernel (a read with nothing to
// read, say): it has done all it can before its input comes. False when it
// never did in time or is gone.
bool wait_blocked(pid_t pid, int timeout_ms = 5000);
// The same for every process of a process group, where a stopped or
// ended one counts as waiting too.
bool wait_group_blocked(pid_t group, int timeout_ms = 5000);

// The environment of this process with every variable named in `settings`
// (NAME=VALUE) and every name starting with one of `dropped` left out, but
// TOVA_CODEPAGE, which the run gives every program, then the settings (of
// two settings of one name, the later).
std::vector<std::string> environment_with(const std::vector<std::string>& settings,
                                          const std::vector<std::string>& dropped = {});

struct spawn_options {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::vector<std::string> env;   // NAME=VALUE, the whole environment
    std::string cwd;                // "" for the caller's
    // A terminal to read standard input from, in a session of its own;
    // "" for a pipe.
    std::string terminal;
    // Standard output on that terminal too.
    bool output_to_terminal = false;
    bool search_path = false;     // argv[0] looked up on PATH
    bool errors_to_null = false;  // else standard error is the caller's
    int closed_fd = -1;           // a standard descriptor it starts without
};

// A started program: the write end of its input and the read end of its
// output (-1 once closed).
struct spawned {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

struct run_outcome {
    std::optional<int> status;  // the wait status; nothing when it was killed for time
    std::string out;            // everything written to standard output
};

spawned spawn(const spawn_options& options);
// Reads the output until it holds the text; false on a time-out or its end.
bool read_until(spawned* child, const std::string& text, std::string* out, int timeout_ms = 20000);
// Feeds the input (then ends it) while collecting the output to its end,
// and reaps the program; killed when it takes longer than timeout_ms.
run_outcome finish(spawned* child, const std::string& input = "", int timeout_ms = 20000);
run_outcome run_program(const spawn_options& options, const std::string& input = "", int timeout_ms = 20000);

// A function run in a forked child, which ends with status 0 after it;
// killed and reaped when the test is done with it early.
class child_process {
public:
    child_process() = default;
    explicit child_process(const std::function<void()>& body) { start(body); }
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    void start(const std::function<void()>& body);
    pid_t pid() const { return pid_; }
    // The wait status described ("exit 0", "signal 15"); "hung" when it
    // had to be killed.
    std::string wait(int timeout_ms = 5000);
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    bool hung_ = false;
    int status_ = 0;
};

}  // namespace support
