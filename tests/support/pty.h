// A pseudo-terminal for tests of how a program treats its terminal: the
// test keeps both ends, so that the slave's modes can be read while the
// child runs and after it has gone.
#pragma once
#include <termios.h>

#include <string>

namespace support {

struct pty {
    int master = -1;
    int slave = -1;
    std::string name;       // the slave's path, for a child that opens it
    termios start_modes{};  // the modes a fresh one has

    pty();
    ~pty();
    pty(const pty&) = delete;
    pty& operator=(const pty&) = delete;

    bool usable() const { return slave >= 0; }
    // In a forked child: the terminal becomes its controlling terminal and
    // its standard input and output (and error unless kept).
    void attach_in_child(bool keep_stderr = false) const;

    termios modes() const;
    // Single keys without echo, as during a key read.
    bool in_key_mode() const;
    // Line editing and echo, as a shell leaves it.
    bool in_line_mode() const;
    // Every mode flag as the terminal had it at the start.
    bool at_start_modes() const;
    // Waits until the terminal is in the asked state.
    bool wait_until(bool (pty::*state)() const, int timeout_ms = 5000) const;
    // Types the bytes, as keys reach the program.
    void type(const std::string& bytes) const;
};

}  // namespace support
