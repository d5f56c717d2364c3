// A program (tova unless told otherwise) as a child process: keys in
// through a pipe or a pseudo-terminal, everything it writes collected by a
// reader thread, every wait bounded, and the process group killed at the
// end whatever happened.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.h"

namespace support {

// Milliseconds a wait may take before the test counts it as failed.
constexpr int WAIT_MS = 10000;

enum class wiring {
    pipes,                    // standard input and output are pipes
    terminal,                 // both are a pseudo-terminal
    terminal_output_to_pipe,  // input a pseudo-terminal, output a pipe
};

struct tova_options {
    std::string cwd;
    std::vector<std::string> args;
    // Added to a small fixed environment (PATH, HOME, TERM, TZ=UTC0, LANG);
    // COMSPEC only when given here.
    std::vector<std::pair<std::string, std::string>> env;
    wiring io = wiring::pipes;
    // A limit on the size of files written (RLIMIT_FSIZE), inherited by
    // the interpreter; RLIM_INFINITY for none.
    rlim_t file_size_limit = RLIM_INFINITY;
    // Run as this user and group instead of the caller (root only).
    std::optional<std::pair<uid_t, gid_t>> run_as;
    std::string program = TOVA_PATH;
};

class tova_process {
public:
    explicit tova_process(const tova_options& options);
    ~tova_process();
    tova_process(const tova_process&) = delete;
    tova_process& operator=(const tova_process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Bytes to standard input, all of them (blocks while the pipe is full).
    void send(const std::string& bytes);
    // Ends standard input (pipes only).
    void close_input();

    // Everything written to standard output so far, and to standard error.
    std::string output() const;
    std::string errors() const;
    size_t output_size() const;

    // Waits until the output from offset `from` holds text.
    bool wait_for(const std::string& text, size_t from = 0, int timeout_ms = WAIT_MS) const;
    // Waits until the output has grown by nothing for quiet_ms.
    bool wait_quiet(int quiet_ms, int timeout_ms = WAIT_MS) const;
    // The reader of standard output goes away (its end of the pipe closed).
    void close_output();
    bool output_closed() const;

    // The wait status once the program has ended; nothing (and the process
    // group killed) when it did not end in time.
    std::optional<int> wait_exit(int timeout_ms = WAIT_MS);
    // The program's memory while it runs, in KiB, from /proc: the peak
    // resident set (VmHWM), the resident pages backed by files or shared
    // memory (mapped libraries, noise from run to run), the anonymous ones,
    // and the size of its data segments (VmData).
    struct memory_figures {
        long peak = -1;
        long file = -1;
        long shared = -1;
        long anonymous = -1;
        long data = -1;
        // The program's own pages: the anonymous ones, every page it has
        // touched and kept. Not the peak less the file-backed and shared
        // ones: the kernel takes the peak, at each unmap, from per-CPU
        // counters it folds only in batches of 32 pages or more a CPU,
        // while the figures beside it are exact sums, so that difference
        // exceeds any set of pages the program ever held by up to a batch
        // for each CPU it ran on (the more, the busier the machine).
        long own() const { return anonymous; }
    };
    memory_figures memory() const;

    // The pseudo-terminal's modes as the master side sees them.
    bool terminal_modes(termios* modes) const;
    // Waits until the terminal is in canonical mode or out of it.
    bool wait_canonical(bool canonical, int timeout_ms = WAIT_MS) const;

private:
    void read_loop();
    void kill_group();

    pid_t pid_ = -1;
    int input_ = -1;     // pipe write end, or the master
    int out_read_ = -1;  // pipe read end, or the master
    int err_read_ = -1;
    int master_ = -1;
    bool reaped_ = false;

    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::string output_;
    std::string errors_;
    bool close_output_requested_ = false;
    bool output_done_ = false;
    bool errors_done_ = false;
    bool stop_ = false;
    std::thread reader_;
};

}  // namespace support
