#include "reliability/reliability_fixture.h"

#include <sys/wait.h>

#include "host_fs/scan.h"

namespace rel {

reliability_test::reliability_test() {
    tree.make_dir("c");
    tree.make_dir("d");
}

tova_options reliability_test::options(const std::string& cwd_below_c) const {
    tova_options o;
    o.cwd = cwd_below_c.empty() ? drive_c() : drive_c() + "/" + cwd_below_c;
    o.env = {{"TOVA_DRIVES", "C=" + drive_c() + ";D=" + drive_d()}};
    return o;
}

std::unique_ptr<tova_process> reliability_test::start(const tova_options& opts) const {
    auto p = std::make_unique<tova_process>(opts);
    EXPECT_TRUE(p->started());
    return p;
}

size_t reliability_test::count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

bool reliability_test::wait_listings(const tova_process& p, size_t count, int timeout_ms) {
    const long long deadline = now_ms() + timeout_ms;
    while (now_ms() < deadline) {
        if (count_of(p.output(), HEADER_END) >= count) return true;
        if (p.output_closed()) break;
        sleep_ms(2);
    }
    return count_of(p.output(), HEADER_END) >= count;
}

void reliability_test::quit_and_expect_clean_end(tova_process& p) {
    p.send("q");
    const std::optional<int> status = p.wait_exit();
    EXPECT_TRUE(ended_as_quit(status, p.output()));
}

::testing::AssertionResult ended_as_quit(const std::optional<int>& status, const std::string& output) {
    if (!status) return ::testing::AssertionFailure() << "the program did not end in time";
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 1) {
        return ::testing::AssertionFailure() << "the program ended with " << describe_status(*status);
    }
    // A host console may follow the clear with a move home, and on a
    // terminal then hand the shell its own screen back.
    std::string end = output;
    static const std::string LEAVE_ALTERNATE = "\x1b[?1049l";
    if (end.size() >= LEAVE_ALTERNATE.size() &&
        end.compare(end.size() - LEAVE_ALTERNATE.size(), LEAVE_ALTERNATE.size(), LEAVE_ALTERNATE) == 0)
        end.resize(end.size() - LEAVE_ALTERNATE.size());
    if (end.size() >= 3 && end.compare(end.size() - 3, 3, "\x1b[H") == 0) end.resize(end.size() - 3);
    const std::string tail = QUIT_TAIL;
    if (end.size() < tail.size() || end.compare(end.size() - tail.size(), tail.size(), tail) != 0) {
        const size_t from = output.size() > 60 ? output.size() - 60 : 0;
        return ::testing::AssertionFailure()
               << "the output does not end as the quit key ends it: ..." << visible(output.substr(from));
    }
    return ::testing::AssertionSuccess();
}

std::string dos_name(const std::string& host_dir, const std::string& host_name) {
    return host_fs::dos_name_of(host_dir, host_name);
}

}  // namespace rel
