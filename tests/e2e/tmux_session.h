// The real tova in a real terminal: a private tmux server per test, one
// detached session of 80 columns by 25 lines, keys sent with send-keys and
// the screen read back with capture-pane, attributes included.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/screen_grid.h"

namespace e2e {

using support::BLACK;
using support::BLUE;
using support::CYAN;
using support::DEFAULT_COLOR;
using support::describe;
using support::GREEN;
using support::MAGENTA;
using support::now_ms;
using support::parse_capture;
using support::RED;
using support::screen_cell;
using support::screen_grid;
using support::sleep_ms;
using support::WHITE;
using support::YELLOW;

// Milliseconds a wait may take before the test counts it as failed.
constexpr int WAIT_MS = 5000;

struct session_options {
    // The working directory tova starts in.
    std::string cwd;
    // Arguments after the program name.
    std::vector<std::string> args;
    // Variables added to tova's otherwise empty environment (PATH, HOME,
    // TERM and TZ=UTC0 are always set; COMSPEC only when given here).
    std::vector<std::pair<std::string, std::string>> env;
    std::string program = TOVA_PATH;
    // The pane runs an interactive shell with job control, and the program
    // starts as its job when run_in_shell() types its command line.
    bool in_shell = false;
    // Whether the pane honours the alternate screen. A pane that does not
    // keeps every line scrolled off in its history, which the checks of a
    // long dialogue read back; tmux keeps no history on the alternate one.
    bool alternate_screen = true;
};

// Runs a program (no shell), waits for it; its standard output in *out.
// Returns the wait status, or -1 when it could not be started.
int run_program(const std::vector<std::string>& argv, std::string* out = nullptr, const std::string& input = "");

class tmux_session {
public:
    // Starts the server and the session; work_dir holds the session's own
    // files (the start script, the exit status). Fails the test (and leaves
    // started() false) when tmux does not come up.
    tmux_session(const session_options& options, const std::string& work_dir);
    ~tmux_session();
    tmux_session(const tmux_session&) = delete;
    tmux_session& operator=(const tmux_session&) = delete;

    bool started() const { return started_; }

    // Bytes typed as they stand (sent as hex, so nothing is taken as a key
    // name or a tmux separator).
    void type(const std::string& text);
    // A tmux key name each: "Enter", "Escape", "Up", "Down", "Left", "Right".
    void press(const std::vector<std::string>& keys);
    void press(const std::string& key) { press(std::vector<std::string>{key}); }

    // Types the program's command line into the pane's shell (in_shell).
    void run_in_shell();
    // Gives the window a new size, as a user dragging its border does.
    void resize(int columns, int lines);

    // The visible screen, and the screen with the scrolled-off history on top.
    screen_grid capture() const;
    screen_grid capture_with_history() const;
    // The terminal's cursor, 1-based (line, column).
    std::pair<int, int> cursor() const;

    // Polls the screen until the predicate holds; the last screen either
    // way, and a test failure naming what was awaited when time ran out.
    screen_grid wait_until(const std::function<bool(const screen_grid&)>& ready, const std::string& what,
                           int timeout_ms = WAIT_MS) const;
    screen_grid wait_for_text(const std::string& text, int timeout_ms = WAIT_MS) const;
    // Waits until the program in the pane waits for input and two captures a
    // short while apart are the same.
    screen_grid settle(int timeout_ms = WAIT_MS) const;
    // Waits until the terminal is in canonical (line) mode or out of it:
    // the moment a line read or a key read has really begun.
    bool wait_line_mode(bool canonical, int timeout_ms = WAIT_MS) const;
    // Waits until the program has read every byte that reached the pane's
    // terminal: its input queue is empty.
    bool wait_input_read(int timeout_ms = WAIT_MS) const;

    // From now on every bell the pane rings is counted (tmux's alert-bell
    // hook writes a line for each); bells() is the count so far. A bell
    // comes through tmux's alert check, so two rung between checks may
    // count once: wait for each before the next is rung.
    void count_bells();
    int bells() const;
    bool wait_bells(int count, int timeout_ms = WAIT_MS) const;

    // tova's exit status once it has ended, as the pane's shell saw it.
    std::optional<int> exit_status() const;
    std::optional<int> wait_exit(int timeout_ms = WAIT_MS) const;
    // `stty -a` as run in the pane right after tova ended.
    std::string stty_after_exit() const;

private:
    std::string run_tmux(const std::vector<std::string>& args, int* status = nullptr) const;

    std::string socket_;
    std::string work_dir_;
    std::string pane_tty_;
    pid_t pane_pid_ = -1;
    bool started_ = false;
};

}  // namespace e2e
