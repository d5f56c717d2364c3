// Starting in a folder reads none of the folders above it where their host
// names decide their DOS names (8.3 names with no rival spelling), however
// many entries they hold; and a command of a batch, started by tova with
// the folders it found, reads no folder on the way to its directory at
// all. Seen by strace: which folders each process reads (getdents64).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace {

struct traced {
    int status = -1;
    std::string out;
    // "pid path" for each folder read, and the pids that became tovacmd.
    std::vector<std::pair<std::string, std::string>> reads;
    std::set<std::string> interpreters;
};

// Whether strace runs here (installed, and tracing allowed).
bool strace_works() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

// Runs args under strace -f in cwd, keys on standard input; gathers the
// folders each process read.
traced run_traced(const support::temp_tree& tree, const std::string& cwd, const std::vector<std::string>& args,
                  const std::string& keys) {
    tree.write("keys", keys);
    const std::string log = tree.path("trace.log");
    const std::string out_path = tree.path("out.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(tree.path("keys").c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        for (const char* name :
             {"TOVA_DRIVES", "TOVA_CURDIRS", "TOVA_STEPS", "TOVA_PINS", "TOVA_CODEPAGE", "COMSPEC"}) {
            unsetenv(name);
        }
        // The leak checker of a sanitized build cannot run under a tracer.
        const char* asan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(), 1);
        std::vector<std::string> all = {"strace", "-f", "-y", "-qq", "-e", "trace=getdents64,execve", "-o", log};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("strace", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    traced t;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    t.out = support::read_file(out_path);
    std::istringstream lines(support::read_file(log));
    for (std::string line; std::getline(lines, line);) {
        const std::string pid_text = line.substr(0, line.find(' '));
        const size_t call = line.find("getdents64(");
        if (call != std::string::npos) {
            const size_t from = line.find('<', call) + 1;
            t.reads.emplace_back(pid_text, line.substr(from, line.find(">,", from) - from));
        } else if (line.find("execve(\"" TOVACMD_PATH "\"") != std::string::npos &&
                   line.find(" = 0") != std::string::npos) {
            t.interpreters.insert(pid_text);
        }
    }
    return t;
}

class ancestor_reads : public ::testing::Test {
protected:
    void SetUp() override {
        if (!strace_works()) GTEST_SKIP() << "strace is missing or may not trace here";
        // Every folder from the tree's root down has an 8.3 name; the
        // parent holds many entries, none of them a rival spelling.
        tree.make_dir("big/empty");
        tree.make_dir("big/work");
        for (int i = 0; i < 300; ++i) tree.write("big/Report " + std::to_string(i) + ".text", "");
        tree.write("big/EMPTY.TXT", "");
        tree.write("big/work/f1.txt", "first file\n");
        tree.write("big/work/f2.txt", "second file\n");
    }

    // The tree's own folders above dir: those no read may reach.
    std::set<std::string> above(const std::string& dir) const {
        std::set<std::string> folders;
        for (std::string at = dir; at.size() > tree.root().size();) {
            at = at.substr(0, at.rfind('/'));
            folders.insert(at);
        }
        return folders;
    }

    support::temp_tree tree{"t"};
};

TEST_F(ancestor_reads, a_start_reads_no_folder_above_where_the_names_decide) {
    const std::string here = tree.path("big/empty");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string keys;
        int status;
    } programs[] = {
        {"tova", {TOVA_PATH}, "q", 1},
        {"tovacmd /c ver", {TOVACMD_PATH, "/c", "ver"}, "", 0},
    };
    for (const auto& p : programs) {
        const traced t = run_traced(tree, here, p.args, p.keys);
        EXPECT_EQ(t.status, p.status) << p.name << ": " << t.out;
        bool read_here = false;
        for (const auto& [pid, folder] : t.reads) {
            EXPECT_EQ(above(here).count(folder), 0u) << p.name << " read " << folder;
            read_here = read_here || folder == here;
        }
        if (p.status == 1) {
            EXPECT_TRUE(read_here) << "tova listed its folder";
        }
    }
}

TEST_F(ancestor_reads, a_batch_command_reads_no_folder_on_the_way) {
    const std::string here = tree.path("big/work");
    // Past "." and "..", select both files, type them with no questions.
    const traced t = run_traced(tree, here, {TOVA_PATH}, "66\r\rt\ng q");
    EXPECT_NE(t.out.find("first file"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("second file"), std::string::npos) << t.out;
    EXPECT_EQ(t.interpreters.size(), 2u);
    for (const auto& [pid, folder] : t.reads) {
        EXPECT_EQ(above(here).count(folder), 0u) << pid << " read " << folder;
        if (t.interpreters.count(pid) != 0) {
            EXPECT_EQ(folder, here) << "the interpreter " << pid << " read " << folder;
        }
    }
}

}  // namespace
