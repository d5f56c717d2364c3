// An adversary for race tests: a thread that exchanges two entries with
// renameat2(RENAME_EXCHANGE) over and over until stopped, counting the
// exchanges. A try may fail while one of the entries is gone (the act under
// test removed or renamed it); whether the loop then ends or goes on is the
// test's choice.
#pragma once
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>

namespace support {

class exchanger {
public:
    enum class on_failure { stop, go_on };

    exchanger(const std::string& a, const std::string& b, on_failure failure = on_failure::stop)
        : a_(a), b_(b), failure_(failure), thread_([this] { run(); }) {}
    ~exchanger() { stop(); }
    exchanger(const exchanger&) = delete;
    exchanger& operator=(const exchanger&) = delete;
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long count() const { return count_; }
    // Whether an exchange failed (and, with on_failure::stop, ended the loop).
    bool failed() const { return failed_; }

private:
    void run() {
        while (!stop_) {
            if (renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0) {
                ++count_;
                continue;
            }
            failed_ = true;
            if (failure_ == on_failure::stop) return;
        }
    }
    std::string a_;
    std::string b_;
    on_failure failure_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<long> count_{0};
    std::thread thread_;
};

}  // namespace support
