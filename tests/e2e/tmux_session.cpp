/*
 * Runs a program in the pane of a detached tmux session and reads back what it leaves on the
 * terminal. The constructor writes a start script into the work directory and starts a server on
 * its own socket; later operations are separate tmux client runs through run_tmux(), which finds
 * that server again by socket name and TMUX_TMPDIR. Screen waits poll capture-pane, terminal waits
 * open the pane's tty directly, and exit status and bells come from files that the pane's script
 * and a tmux hook write in the work directory. A wait that runs out mostly records a test failure,
 * but wait_bells() and wait_exit() only tell the caller.
 */
#include "e2e/tmux_session.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/temp_tree.h"


namespace e2e {

namespace {

using support::shell_quote;

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_LINES = 25;
constexpr int POLL_MS = 15;
// The gap between the two captures that settle() compares: output that pauses for less than this
// does not pass for a finished screen.
constexpr int SETTLE_MS = 60;
const char SESSION[] = "e2e";

// The test's own environment without what would tie tmux to an outer
// tmux, plus the variables given.
std::vector<std::string> client_environment(const std::vector<std::string>& extra) {
    return support::environment_with(extra, {"TMUX=", "TMUX_PANE=", "TMUX_TMPDIR="});
}

// No time limit of its own beyond a generous one: tmux answers at once.
constexpr int RUN_TIMEOUT_MS = 60000;

// The result is a raw wait status, not an exit code: a program that exits with 1 gives 256 on
// Linux, so callers need WIFEXITED and WEXITSTATUS. It is -1 when there is no status at all.
int run_with_environment(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out,
                         const std::string& input) {
    support::spawn_options options;
    options.argv = argv;
    options.env = env;
    options.search_path = true;
    options.errors_to_null = true;
    const support::run_outcome result = support::run_program(options, input, RUN_TIMEOUT_MS);
    if (out) *out = result.out;
    return result.status.value_or(-1);
}

// The process id keeps test programs that run side by side apart, the counter the sessions within
// one: process 4711 gets tova-e2e-4711-0, then tova-e2e-4711-1.
std::string unique_socket_name() {
    static std::atomic<int> counter{0};
    return "tova-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

int run_program(const std::vector<std::string>& argv, std::string* out, const std::string& input) {
    return run_with_environment(argv, client_environment({}), out, input);
}

tmux_session::tmux_session(const session_options& options, const std::string& work_dir)
    : socket_(unique_socket_name()), work_dir_(work_dir) {
    // The pane runs this script through tmux's shell: tova in a controlled
    // environment, then its status and the terminal modes it left, then a
    // plain shell so that the terminal can be tried afterwards.
    std::string env_line = "env -i PATH=/usr/bin:/bin HOME=" + shell_quote(work_dir) +
                           " TERM=\"$TERM\" TZ=UTC0 LC_ALL=C";
    // Name and value are quoted as one word, because a value such as C=/x;D=/y would otherwise end
    // the command at the semicolon. These come after the fixed settings, so a name given again
    // here, such as TERM, replaces the earlier value.
    for (const auto& [name, value] : options.env) env_line += " " + shell_quote(name + "=" + value);
    env_line += " " + shell_quote(options.program);
    for (const std::string& a : options.args) env_line += " " + shell_quote(a);
    // The script writes the status under a .part name and then renames it, so exit_status() finds
    // either no exit.txt or a complete one.
    std::string exit_file = work_dir + "/exit.txt";
    // The trap keeps the script alive through a Ctrl-C meant for tova; tova
    // itself gets the default action back when it is started.
    std::string script = "trap : INT\ncd " + shell_quote(options.cwd) + " || exit 99\n" + env_line + "\n" +
                         "status=$?\n" + "stty -a > " + shell_quote(work_dir + "/stty.txt") + " 2>&1\n" +
                         "echo \"EXIT=$status\" > " + shell_quote(exit_file + ".part") + "\n" + "mv " +
                         shell_quote(exit_file + ".part") + " " + shell_quote(exit_file) + "\n" +
                         "PS1='$ ' exec /bin/sh\n";
    // This mode replaces the whole start script: the program's command line goes to program.sh for
    // run_in_shell(), and nothing here writes exit.txt or stty.txt, so exit_status() has no status
    // to report.
    if (options.in_shell) {
        std::ofstream program_script(work_dir + "/program.sh");
        program_script << env_line << "\n";
        script = "cd " + shell_quote(options.cwd) + " || exit 99\nPS1='$ ' exec /bin/sh -i\n";
    }
    std::string script_path = work_dir + "/start.sh";
    {
        // The inner scope closes the stream, and so flushes the script to disk, before tmux's
        // shell opens it.
        std::ofstream s(script_path);
        s << script;
    }

    int status = 0;
    // One client run carries all the commands, split by the ";" arguments, since a server without
    // a session would exit between separate runs. The options precede new-session because a pane
    // takes its history limit when it is created, and the status line must be off for the pane to
    // get all 25 lines.
    run_tmux({"start-server",
              ";",
              "set-option",
              "-g",
              "history-limit",
              "5000",
              ";",
              "set-option",
              "-g",
              "remain-on-exit",
              "on",
              ";",
              "set-option",
              "-g",
              "alternate-screen",
              options.alternate_screen ? "on" : "off",
              ";",
              "set-option",
              "-g",
              "status",
              "off",
              ";",
              "new-session",
              "-d",
              "-s",
              SESSION,
              "-x",
              std::to_string(SCREEN_COLUMNS),
              "-y",
              std::to_string(SCREEN_LINES),
              "-c",
              options.cwd,
              "sh " + shell_quote(script_path)},
             &status);
    // A status of -1, from a tmux that could not be run, fails WIFEXITED too. Each early return
    // leaves started_ false, and the destructor still ends a server that did come up.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "tmux did not start (status " << status << ")";
        return;
    }
    // Captures are parsed for 80 columns and tests address cells by line and column, so another
    // size would make every later check misleading. display-message ends its output with a
    // newline, hence the one in the comparison.
    std::string size = run_tmux({"display-message", "-p", "-t", SESSION, "#{pane_width}x#{pane_height}"});
    if (size != "80x25\n") {
        ADD_FAILURE() << "the pane is " << size << ", not 80x25";
        return;
    }
    pane_tty_ = run_tmux({"display-message", "-p", "-t", SESSION, "#{pane_tty}"});
    while (!pane_tty_.empty() && pane_tty_.back() == '\n') pane_tty_.pop_back();
    // This is the pane's first process, the shell, not the program under test; settle() uses it to
    // look up which process group is in the terminal's foreground.
    pane_pid_ = atoi(run_tmux({"display-message", "-p", "-t", SESSION, "#{pane_pid}"}).c_str());
    started_ = true;
}

tmux_session::~tmux_session() { run_tmux({"kill-server"}); }

// Socket name and TMUX_TMPDIR must be the same in each call, or the client would look for a
// different server. The empty configuration file keeps the user's own tmux settings out of the
// tests. A failed command is visible only through status; most callers just get empty output.
std::string tmux_session::run_tmux(const std::vector<std::string>& args, int* status) const {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    int s = run_with_environment(argv, client_environment({"TMUX_TMPDIR=" + work_dir_}), &out, "");
    if (status) *status = s;
    return out;
}

void tmux_session::type(const std::string& text) {
    if (text.empty()) return;
    std::vector<std::string> args = {"send-keys", "-t", SESSION, "-H"};
    // The unsigned type matters: as a negative char, byte 0xe9 would print as ffffffe9 and be cut
    // to "fff" in the buffer. "A" followed by a carriage return is sent as 41 0d.
    for (unsigned char c : text) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02x", c);
        args.emplace_back(hex);
    }
    run_tmux(args);
}

void tmux_session::press(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", SESSION};
    args.insert(args.end(), keys.begin(), keys.end());
    run_tmux(args);
}

// The dot makes the pane's shell read program.sh itself, so the program becomes a job of that
// interactive shell. This needs a session made with in_shell, as program.sh is written only then.
void tmux_session::run_in_shell() {
    type(". " + shell_quote(work_dir_ + "/program.sh"));
    press("Enter");
}

void tmux_session::resize(int columns, int lines) {
    run_tmux({"resize-window", "-t", SESSION, "-x", std::to_string(columns), "-y", std::to_string(lines)});
}

// The -e flag keeps the colour and attribute sequences, and -N keeps trailing blanks, whose look
// the tests check as well.
screen_grid tmux_session::capture() const {
    return parse_capture(run_tmux({"capture-pane", "-t", SESSION, "-e", "-p", "-N"}), SCREEN_COLUMNS);
}

screen_grid tmux_session::capture_with_history() const {
    return parse_capture(run_tmux({"capture-pane", "-t", SESSION, "-e", "-p", "-N", "-S", "-"}), SCREEN_COLUMNS);
}

std::pair<int, int> tmux_session::cursor() const {
    std::string out = run_tmux({"display-message", "-p", "-t", SESSION, "#{cursor_y} #{cursor_x}"});
    int y = -1;
    int x = -1;
    if (sscanf(out.c_str(), "%d %d", &y, &x) != 2) return {0, 0};
    return {y + 1, x + 1};
}

screen_grid tmux_session::wait_until(const std::function<bool(const screen_grid&)>& ready, const std::string& what,
                                     int timeout_ms) const {
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        screen_grid s = capture();
        // The predicate is tried before the clock is looked at, so even a timeout of 0 gives it
        // one look, and the screen returned is the very one it accepted.
        if (ready(s)) return s;
        if (now_ms() >= deadline) {
            std::pair<int, int> at = cursor();
            ADD_FAILURE() << "timed out waiting for " << what << "; the cursor at line " << at.first << " column "
                          << at.second << "; the screen:\n"
                          << s.dump() << "its looks:\n"
                          << s.dump_looks();
            return s;
        }
        sleep_ms(POLL_MS);
    }
}

screen_grid tmux_session::wait_for_text(const std::string& text, int timeout_ms) const {
    return wait_until([&](const screen_grid& s) { return s.contains(text); }, "\"" + text + "\"", timeout_ms);
}

screen_grid tmux_session::settle(int timeout_ms) const {
    long long deadline = now_ms() + timeout_ms;
    // Whatever runs in the pane's foreground waits for input: it has written
    // all it will; then tmux has only to take in what is on its way.
    const std::optional<support::process_stat> pane = support::stat_of(pane_pid_);
    // The foreground group is asked for, not the shell, because with job control the program runs
    // in a group of its own. A failure here is recorded, but the captures below still follow.
    if (pane && pane->terminal_group > 0 && !support::wait_group_blocked(pane->terminal_group, timeout_ms)) {
        ADD_FAILURE() << "the pane's program never came to wait for input";
    }
    std::string last = run_tmux({"capture-pane", "-t", SESSION, "-e", "-p", "-N"});
    for (;;) {
        sleep_ms(SETTLE_MS);
        std::string next = run_tmux({"capture-pane", "-t", SESSION, "-e", "-p", "-N"});
        // The raw captures are compared, so a change of colour alone counts as movement. At the
        // deadline the latest capture is returned without a failure.
        if (next == last || now_ms() >= deadline) return parse_capture(next, SCREEN_COLUMNS);
        last = next;
    }
}

bool tmux_session::wait_line_mode(bool canonical, int timeout_ms) const {
    long long deadline = now_ms() + timeout_ms;
    // O_NOCTTY stops the pane's terminal from becoming the test's controlling terminal. Modes
    // belong to the terminal, not to a descriptor, so tcgetattr() here sees what the program in
    // the pane has set.
    int fd = open(pane_tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open the pane's terminal " << pane_tty_ << ": " << strerror(errno);
        return false;
    }
    bool reached = false;
    for (;;) {
        termios modes{};
        if (tcgetattr(fd, &modes) == 0 && ((modes.c_lflag & ICANON) != 0) == canonical) {
            reached = true;
            break;
        }
        if (now_ms() >= deadline) break;
        sleep_ms(5);
    }
    close(fd);
    if (!reached) ADD_FAILURE() << "the terminal never went " << (canonical ? "into" : "out of") << " line mode";
    return reached;
}

// Emptying the file first makes bells() start from 0. The path is quoted twice: once for the shell
// that runs echo, and once more for tmux, which parses the hook's command itself. The action "any"
// covers the current window, the only one there is.
void tmux_session::count_bells() {
    const std::string bells_file = work_dir_ + "/bells.txt";
    support::write_file(bells_file, "");
    run_tmux({"set-option", "-g", "monitor-bell", "on", ";", "set-option", "-g", "bell-action", "any", ";", "set-hook",
              "-g", "alert-bell", "run-shell " + shell_quote("echo bell >> " + shell_quote(bells_file))});
}

int tmux_session::bells() const {
    const std::string text = support::read_file(work_dir_ + "/bells.txt");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool tmux_session::wait_bells(int count, int timeout_ms) const {
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        // More bells than asked for also count as success, and a timeout records no failure, so
        // the caller must check the result.
        if (bells() >= count) return true;
        if (now_ms() >= deadline) return false;
        sleep_ms(POLL_MS);
    }
}

bool tmux_session::wait_input_read(int timeout_ms) const {
    long long deadline = now_ms() + timeout_ms;
    int fd = open(pane_tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open the pane's terminal " << pane_tty_ << ": " << strerror(errno);
        return false;
    }
    bool read_all = false;
    for (;;) {
        int waiting = -1;
        // Asking for the number of waiting bytes leaves them in the queue, whereas a read here
        // would take input away from the program.
        if (ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0) {
            read_all = true;
            break;
        }
        if (now_ms() >= deadline) break;
        sleep_ms(5);
    }
    close(fd);
    if (!read_all) ADD_FAILURE() << "the program never read what was typed";
    return read_all;
}

// The value is the shell's $?, so "EXIT=3" gives 3 and a program ended by SIGINT shows as 130.
// Text that does not fit the pattern gives no value.
std::optional<int> tmux_session::exit_status() const {
    std::string text = support::read_file(work_dir_ + "/exit.txt");
    int status = 0;
    if (sscanf(text.c_str(), "EXIT=%d", &status) != 1) return std::nullopt;
    return status;
}

std::optional<int> tmux_session::wait_exit(int timeout_ms) const {
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        std::optional<int> status = exit_status();
        if (status || now_ms() >= deadline) return status;
        sleep_ms(POLL_MS);
    }
}

// The start script writes stty.txt before exit.txt, so the text is complete once exit_status() has
// a value.
std::string tmux_session::stty_after_exit() const { return support::read_file(work_dir_ + "/stty.txt"); }

}  // namespace e2e
