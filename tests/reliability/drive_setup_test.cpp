// A TOVA_DRIVES entry that cannot be taken (malformed, or naming a folder
// that does not exist) stops both programs before they act: tova with
// status 2, tovacmd with 1, each with one line naming the entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace {

struct outcome {
    int status = -1;
    std::string err;
};

// Runs the program in the tree's folder cwd with TOVA_DRIVES set to drives
// and the end of input on standard input; standard error is gathered in a
// file. TOVA_CODEPAGE is code_page, or not set when that is null.
outcome run_with_drives(const support::temp_tree& tree, const std::vector<std::string>& args, const std::string& drives,
                        const char* code_page = nullptr, const std::string& cwd = "c") {
    const std::string err_path = tree.path("err.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(tree.path(cwd).c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("TOVA_DRIVES", drives.c_str(), 1);
        unsetenv("TOVA_CURDIRS");
        if (code_page != nullptr) {
            setenv("TOVA_CODEPAGE", code_page, 1);
        } else {
            unsetenv("TOVA_CODEPAGE");
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.err = support::read_file(err_path);
    return o;
}

TEST(drive_setup, an_entry_that_cannot_be_taken_stops_both_programs_with_its_name) {
    support::temp_tree tree;
    tree.make_dir("c");
    tree.make_dir("d");
    tree.write("c/mark.txt", "x");
    const std::string good = "C=" + tree.path("c") + ";D=" + tree.path("d") + "=DATA";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int started;  // the status once it ran: tova ends at the end of input
        int refused;
    } programs[] = {
        {"tova", {TOVA_PATH}, 1, 2},
        {"tovacmd", {TOVACMD_PATH, "/c", "del mark.txt"}, 0, 1},
    };
    const struct {
        std::string drives;
        std::string named;
    } faults[] = {
        {good + ";E=" + tree.path("missing"), "\"E=" + tree.path("missing") + "\" names no folder"},
        {good + ";E" + tree.path("d"), "\"E" + tree.path("d") + "\" is not LETTER=/FOLDER"},
        {"C=" + tree.path("c") + ";D=relative", "\"D=relative\" is not LETTER=/FOLDER"},
    };
    for (const auto& p : programs) {
        for (const auto& f : faults) {
            const outcome o = run_with_drives(tree, p.args, f.drives);
            EXPECT_EQ(o.status, p.refused) << p.name << " " << f.drives << ": " << o.err;
            EXPECT_EQ(o.err.find(std::string(p.name) + ": TOVA_DRIVES entry " + f.named), 0u)
                << p.name << ": " << o.err;
            ASSERT_FALSE(o.err.empty());
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "more than one line: " << o.err;
            // Nothing was done: tovacmd's DEL did not run.
            EXPECT_EQ(support::read_file(tree.path("c/mark.txt")), "x") << p.name;
        }
        const outcome o = run_with_drives(tree, p.args, good + ";");
        EXPECT_EQ(o.status, p.started) << p.name << ": " << o.err;
        EXPECT_EQ(o.err, "") << p.name;
    }
}

// A TOVA_CODEPAGE that names no code page stops both programs the same
// way, before anything is done; every code page named works.
TEST(drive_setup, a_code_page_that_names_none_stops_both_programs) {
    support::temp_tree tree;
    tree.make_dir("c");
    tree.write("c/mark.txt", "x");
    const std::string drives = "C=" + tree.path("c");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int started;
        int refused;
    } programs[] = {
        {"tova", {TOVA_PATH}, 1, 2},
        {"tovacmd", {TOVACMD_PATH, "/c", "del mark.txt"}, 0, 1},
    };
    for (const auto& p : programs) {
        for (const char* refused : {"klingon", "", "cp", "UTF-8", "CP99999", "850 "}) {
            const outcome o = run_with_drives(tree, p.args, drives, refused);
            EXPECT_EQ(o.status, p.refused) << p.name << " '" << refused << "': " << o.err;
            EXPECT_EQ(o.err, std::string(p.name) + ": TOVA_CODEPAGE names no code page: " + refused + "\n");
            EXPECT_EQ(support::read_file(tree.path("c/mark.txt")), "x") << p.name;
        }
    }
    for (const char* known : {"ascii", "437", "850", "CP852", "cp858", "866", "932"}) {
        const outcome o = run_with_drives(tree, {TOVA_PATH}, drives, known);
        EXPECT_EQ(o.status, 1) << known << ": " << o.err;
        EXPECT_EQ(o.err, "") << known;
    }
}

// A refusal that quotes a host path shows it as the screen does: a folder
// named with escape sequences neither retitles nor clears the terminal,
// its control bytes come out as "?", for both programs.
TEST(drive_setup, a_refusal_shows_the_control_bytes_of_a_host_path_as_question_marks) {
    support::temp_tree tree;
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J";
    const std::string shown = "?]0;owned??[2J";
    tree.make_dir("c");
    tree.make_dir(hostile);
    tree.write("c/mark.txt", "x");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int refused;
    } programs[] = {
        {"tova", {TOVA_PATH}, 2},
        {"tovacmd", {TOVACMD_PATH, "/c", "del mark.txt"}, 1},
    };
    const struct {
        std::string cwd;
        std::string drives;
        std::string said;
    } cases[] = {
        {hostile, "C=" + tree.path("c"), "no drive holds the current directory " + tree.path(shown)},
        // TOVA_DRIVES keeps ";" for itself.
        {"c", "C=" + tree.path("c") + ";E=" + tree.path("\x1b[2J\x07gone"),
         "TOVA_DRIVES entry \"E=" + tree.path("?[2J?gone") + "\" names no folder"},
    };
    for (const auto& p : programs) {
        for (const auto& c : cases) {
            const outcome o = run_with_drives(tree, p.args, c.drives, nullptr, c.cwd);
            EXPECT_EQ(o.status, p.refused) << p.name << ": " << o.err;
            EXPECT_EQ(o.err, std::string(p.name) + ": " + c.said + "\n") << p.name;
            EXPECT_EQ(support::read_file(tree.path("c/mark.txt")), "x") << p.name;
        }
    }
}

}  // namespace
