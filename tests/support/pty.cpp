/*
 * Opens a terminal pair and keeps both ends in the test process, so that a forked child can take
 * the slave as its terminal while the test types into the master and polls the slave's modes. The
 * modes recorded at construction are the baseline for later comparison. A failed open leaves both
 * descriptors at -1.
 */
#include "support/pty.h"

#include <errno.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/process.h"

namespace support {

pty::pty() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        master = slave = -1;
        return;
    }
    name = ttyname(slave) ? ttyname(slave) : "";
    tcgetattr(slave, &start_modes);
}

pty::~pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

void pty::attach_in_child(bool keep_stderr) const {
    // Only a session leader without a terminal can acquire one, so setsid has to come before
    // TIOCSCTTY.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    if (!keep_stderr) dup2(slave, 2);
    close(master);
}

termios pty::modes() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
}

bool pty::in_key_mode() const {
    const termios t = modes();
    return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
}

bool pty::in_line_mode() const {
    const termios t = modes();
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

bool pty::at_start_modes() const {
    const termios t = modes();
    return t.c_lflag == start_modes.c_lflag && t.c_iflag == start_modes.c_iflag && t.c_oflag == start_modes.c_oflag;
}

bool pty::wait_until(bool (pty::*state)() const, int timeout_ms) const {
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        if ((this->*state)()) return true;
        if (now_ms() >= deadline) return false;
        sleep_ms(1);
    }
}

void pty::type(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the next one resumes at done.
        const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace support
