// The same key scripts on both builds: the host's tova (its own DOS
// machine, tovacmd as the interpreter) and TOVA.COM under DOSBox run in
// twin copies of one fixture and must write the same bytes.
//
// Only what differs by nature is masked, on both sides unless said:
//   {{free}}         the free-space figure of the title line;
//   {{dir size}}     the size of a directory on the information line: DOS
//                    gives 0, DOSBox passes on the host folder's size;
//   {{interpreter}}  what the interpreter writes while a command runs:
//                    DOSBox's COMMAND and tovacmd word DIR listings and copy
//                    reports each their own way. The cut starts behind a
//                    text the program writes last before it hands over and
//                    ends at the next escape sequence, less the plain text
//                    the program writes itself in front of it;
//   the host layer follows every screen clear with a move home, which
//   DOS's console makes by itself and a terminal does not: the "\e[H"
//   behind "\e[2J" is dropped from the host's stream (the program never
//   writes one there itself);
//   in a drive root DOSBox lists "." and ".." and the host does not: the
//   two cells are taken out of DOSBox's grid, and the first cursor cell,
//   which then stands on different entries, becomes {{first cell}}.
// Stamps agree: DOSBox shows a host mtime in local time and run_dosbox.sh
// gives it TZ=UTC, as the host run gets too. They stay within 1980..2107,
// which DOSBox wraps where DOS clamps. Left out by nature as well: failing
// commands (DOSBox's COMMAND always exits 0), attribute changes (DOSBox
// keeps none) and the stamps of copies (DOSBox's COPY does not keep them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace fs = std::filesystem;

#include "dosbox_files.h"
#include "parity_cases.h"
#include "support/process.h"
#include "support/temp_tree.h"

namespace {

using dosbox_files::read_file;
using dosbox_files::set_stamp;
using dosbox_files::visible;
using dosbox_files::write_file;

constexpr int RUN_SECONDS = 30;

using namespace parity;

// ---------------------------------------------------------------------
// The two runs.

struct run_result {
    bool ended = false;  // by itself, in time
    int exit_status = -1;
    std::string output;
};

class Parity : public ::testing::TestWithParam<parity_case> {
protected:
    void SetUp() override {
        if (std::string(DOSBOX_PATH).empty()) GTEST_SKIP() << "needs dosbox (tools/deps test installs it)";
        tree_ = std::make_unique<support::temp_tree>("tova-parity-" + std::string(GetParam().name) + "-", "",
                                                     support::on_failure::keep);
        work_ = tree_->root();
        for (const char* side : {"dos", "host"}) {
            fs::create_directories(work_ / side / "run");
            make_fixture(work_ / side / "top");
        }
        write_file(work_ / "keys", GetParam().keys);
    }

    static void make_fixture(const fs::path& top) {
        const fs::path c = top / "c";
        fs::create_directories(c);
        for (const fixture_entry& e : FIXTURE) {
            if (e.content == nullptr) {
                fs::create_directories(c / e.path);
            } else {
                write_file(c / e.path, e.content);
            }
        }
        // Deepest first, so that no later write moves a stamp.
        for (auto it = std::rbegin(FIXTURE); it != std::rend(FIXTURE); ++it) set_stamp(c / it->path, it->stamp);
        set_stamp(c, DRIVE_ROOT_STAMP);
        set_stamp(top, ABOVE_ROOT_STAMP);
    }

    fs::path drive_c(const char* side) const { return work_ / side / "top" / "c"; }

    run_result run_dosbox() {
        const parity_case& c = GetParam();
        std::string command = "DOSBOX='" + std::string(DOSBOX_PATH) + "' '" + RUN_DOSBOX + "'";
        if (c.label[0] != 0) command += " -l " + std::string(c.label);
        command += " -k '" + (work_ / "keys").string() + "'";
        if (!c.in_root) command += " -b 'cd " + std::string(FIXTURE_DIR) + "'";
        command += " '" + drive_c("dos").string() + "' '" + (work_ / "dos" / "run").string() + "' '" + TOVA_COM_PATH +
                   "'";
        for (const std::string& a : c.args) command += " '" + a + "'";
        run_result result;
        const int status = std::system(command.c_str());
        result.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        result.output = read_file(work_ / "dos" / "run" / "e" / "OUT.TXT");
        const std::string exit_text = read_file(work_ / "dos" / "run" / "e" / "STATUS.TXT");
        if (!exit_text.empty()) result.exit_status = std::atoi(exit_text.c_str());
        return result;
    }

    // tova in the fixture's folder, C: mapped onto the drive folder,
    // COMSPEC unset so that the tovacmd beside it runs the commands.
    run_result run_host() {
        const parity_case& c = GetParam();
        const fs::path start = c.in_root ? drive_c("host") : drive_c("host") / FIXTURE_DIR;
        std::string drives = "TOVA_DRIVES=C=" + drive_c("host").string();
        if (c.label[0] != 0) drives += "=" + std::string(c.label);
        std::vector<std::string> env = support::environment_with({drives, "TZ=UTC"}, {"COMSPEC=", "TOVA_CURDIRS="});
        std::vector<std::string> args = {TOVA_PATH};
        for (const std::string& a : c.args) args.push_back(host_argument(a));
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const fs::path out = work_ / "host" / "run" / "out";
        const fs::path err = work_ / "host" / "run" / "err";

        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            const int in_fd = open((work_ / "keys").c_str(), O_RDONLY);
            const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in_fd < 0 || out_fd < 0 || err_fd < 0 || chdir(start.c_str()) != 0 || dup2(in_fd, 0) < 0 ||
                dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) {
                _exit(127);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        run_result result;
        if (pid < 0) return result;
        const std::optional<int> status = support::wait_bounded(pid, RUN_SECONDS * 1000);
        result.ended = status.has_value();
        if (status && WIFEXITED(*status)) result.exit_status = WEXITSTATUS(*status);
        result.output = read_file(out);
        EXPECT_EQ(read_file(err), "") << "tova wrote to its error output";
        return result;
    }

    std::string normalise(std::string text, bool dosbox, const char* side) {
        const parity_case& c = GetParam();
        if (!dosbox) drop_home_after_clear(text);
        mask_free_space(text);
        mask_directory_sizes(text);
        mask_interpreter_output(text, c.runs, side);
        if (c.in_root) {
            if (dosbox) drop_dot_cells(text);
            mask_first_cell(text);
        }
        return text;
    }

    // Every entry under the drive by its upper-cased path, with the
    // content of files; new host files are created in lower case.
    static std::map<std::string, std::string> tree(const fs::path& root) {
        std::map<std::string, std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const std::string name = upper(fs::relative(e.path(), root).string());
            entries[name] = e.is_directory() ? "<dir>" : read_file(e.path());
        }
        return entries;
    }

    std::unique_ptr<support::temp_tree> tree_;
    fs::path work_;
};

TEST_P(Parity, BothBuildsWriteTheSameBytes) {
    const parity_case& c = GetParam();
    const run_result dos = run_dosbox();
    const run_result host = run_host();
    ASSERT_TRUE(dos.ended) << "DOSBox did not end by itself";
    ASSERT_TRUE(host.ended) << "tova did not end by itself";
    ASSERT_FALSE(dos.output.empty()) << "TOVA.COM wrote nothing";
    EXPECT_EQ(dos.exit_status, 1);
    EXPECT_EQ(host.exit_status, 1);

    const std::string dos_text = normalise(dos.output, true, "DOSBox");
    const std::string host_text = normalise(host.output, false, "host");
    expect_same_stream(dos_text, host_text, c.name, "DOSBox", work_);

    const auto dos_tree = tree(drive_c("dos"));
    const auto host_tree = tree(drive_c("host"));
    EXPECT_EQ(dos_tree, host_tree) << "the runs left different files";
    for (const auto& [path, content] : c.files) {
        const auto found = host_tree.find(path);
        ASSERT_NE(found, host_tree.end()) << path << " missing";
        EXPECT_EQ(found->second, content) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(DosBox, Parity, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<parity_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
