// Started in a directory deeper than the host's path limit (PATH_MAX), the
// programs cannot name where they are; they refuse at once with one line on
// standard error rather than act in another folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

const std::string COMPONENT(200, 'd');

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A chain of directories below a fresh temporary one, made and removed
// through descriptors, as no path reaches its deep end.
class deep_tree {
public:
    deep_tree() {
        char pattern[] = "/tmp/tova-deep-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        fds_.push_back(open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    ~deep_tree() {
        for (size_t i = fds_.size() - 1; i > 0; --i) {
            close(fds_[i]);
            unlinkat(fds_[i - 1], COMPONENT.c_str(), AT_REMOVEDIR);
        }
        close(fds_[0]);
        rmdir(top_.c_str());
    }
    // Goes down until the path is at least `length` bytes long.
    void grow_to(size_t length) {
        while (path_length() < length) {
            EXPECT_EQ(mkdirat(fds_.back(), COMPONENT.c_str(), 0755), 0);
            fds_.push_back(openat(fds_.back(), COMPONENT.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            EXPECT_GE(fds_.back(), 0);
        }
    }
    size_t path_length() const { return top_.size() + (fds_.size() - 1) * (COMPONENT.size() + 1); }
    int deepest() const { return fds_.back(); }

private:
    std::string top_;
    std::vector<int> fds_;
};

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 20000) <= 0) break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

// Runs a program with its working directory at dir; "q" on standard input;
// drives, when given, as TOVA_DRIVES.
outcome run_in(int dir, const std::vector<std::string>& args, const char* drives = nullptr) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    // The key is in the pipe before the program starts: a program that
    // refuses to start may end before the parent would write it.
    EXPECT_EQ(write(in[1], "q", 1), 1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(in[1]);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (fchdir(dir) != 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        unsetenv("TOVA_DRIVES");
        unsetenv("TOVA_CURDIRS");
        if (drives) setenv("TOVA_DRIVES", drives, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    close(in[1]);
    outcome o;
    o.out = drain(out[0]);
    o.err = drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

TEST(deep_directory, beyond_the_path_limit_the_programs_refuse_to_start) {
    struct start_case {
        const char* name;
        std::vector<std::string> args;
        int shallow_status;  // just within the limit: it starts as usual
        int deep_status;     // beyond it
    };
    const start_case cases[] = {
        {"tova", {TOVA_PATH}, 1, 2},  // "q" quits with 1
        {"tovacmd", {TOVACMD_PATH, "/c", "echo hi"}, 0, 1},
    };
    deep_tree tree;
    tree.grow_to(PATH_MAX - 2 * (COMPONENT.size() + 1));
    ASSERT_LT(tree.path_length(), static_cast<size_t>(PATH_MAX));
    for (const start_case& c : cases) {
        const outcome o = run_in(tree.deepest(), c.args);
        EXPECT_TRUE(support::ended_quietly(o.status, o.err, c.shallow_status)) << c.name << " within the limit";
        EXPECT_NE(o.out, "") << c.name;
    }
    tree.grow_to(PATH_MAX + 800);
    for (const start_case& c : cases) {
        const outcome o = run_in(tree.deepest(), c.args);
        EXPECT_EQ(o.status, c.deep_status) << c.name << " beyond the limit";
        EXPECT_EQ(o.out, "") << c.name;
        EXPECT_NE(o.err.find("deeper than the " + std::to_string(PATH_MAX) + " bytes"), std::string::npos)
            << c.name << ": " << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.name << ": one line";
    }
}

// The start folder decides the drive: started in a folder of drive N:, the
// programs act there and nowhere else; started where no drive's root holds
// the folder, they refuse with one line naming it and act nowhere.
TEST(start_folder, the_drive_holding_it_is_the_one_acted_on_or_none) {
    char pattern[] = "/tmp/tova-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string base = pattern;
    for (const char* dir : {"/c", "/n"}) ASSERT_EQ(mkdir((base + dir).c_str(), 0755), 0);
    auto write_x = [&](const std::string& dir) {
        const int fd = open((base + dir + "/x.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    };
    auto exists = [&](const std::string& relative) { return access((base + relative).c_str(), F_OK) == 0; };
    const std::string drives = "C=" + base + "/c;N=" + base + "/n";
    const int in_n = open((base + "/n").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int outside = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(in_n, 0);
    ASSERT_GE(outside, 0);

    write_x("/c");
    write_x("/n");
    const outcome deleted = run_in(in_n, {TOVACMD_PATH, "/c", "del X.TXT"}, drives.c_str());
    EXPECT_EQ(deleted.status, 0) << deleted.out << deleted.err;
    EXPECT_FALSE(exists("/n/x.txt"));
    EXPECT_TRUE(exists("/c/x.txt"));
    const outcome shown = run_in(in_n, {TOVA_PATH}, drives.c_str());
    EXPECT_EQ(shown.status, 1) << shown.err;
    EXPECT_NE(shown.out.find("N:\\"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("C:\\"), std::string::npos) << shown.out;

    write_x("/n");
    const std::pair<std::vector<std::string>, int> refused[] = {
        {{TOVA_PATH}, 2},
        {{TOVACMD_PATH, "/c", "del X.TXT"}, 1},
    };
    for (const auto& [args, status] : refused) {
        const outcome o = run_in(outside, args, drives.c_str());
        EXPECT_EQ(o.status, status) << args[0];
        EXPECT_EQ(o.out, "") << args[0];
        EXPECT_NE(o.err.find(base), std::string::npos) << args[0] << ": " << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << args[0] << ": one line";
    }
    EXPECT_TRUE(exists("/c/x.txt"));
    EXPECT_TRUE(exists("/n/x.txt"));
    close(in_n);
    close(outside);
    for (const char* file : {"/c/x.txt", "/n/x.txt"}) unlink((base + file).c_str());
    for (const char* dir : {"/c", "/n", ""}) rmdir((base + dir).c_str());
}

}  // namespace
