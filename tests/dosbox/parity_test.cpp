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
#include "support/process.h"
#include "support/temp_tree.h"

namespace {

using dosbox_files::read_file;
using dosbox_files::set_stamp;
using dosbox_files::visible;
using dosbox_files::write_file;

constexpr int RUN_SECONDS = 30;
const char* const FIXTURE_DIR = "WORK";


std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}


// ---------------------------------------------------------------------
// The normaliser.

const std::string ESC = "\x1B";
const std::string SAVE = ESC + "[s";
const std::string RESTORE = ESC + "[u";
const std::string HOME = ESC + "[H";
const std::string CLEAR = ESC + "[2J";
const std::string TITLE_END = "fre\r\n";
const std::string INFO_ATTR = HOME + ESC + "[75C";
const std::string INFO_SIZE = HOME + ESC + "[66C";
const std::string GRID_START = ESC + "[m" + CLEAR + ESC + "[1B";
const std::string GRID_END = HOME + ESC + "[22B";
constexpr size_t FREE_WIDTH = 8;
constexpr size_t CELL_TEXT = 15;  // the name and three blanks
constexpr size_t GRID_COLUMNS = 5;

// One command handed to the interpreter: its output follows `after` and
// ends at the next escape sequence, less `trailer`. Both interpreters'
// output must hold `shows` (letter case aside).
struct interpreter_run {
    std::string after;
    std::string trailer;
    std::string shows;
};

void mask_free_space(std::string& text) {
    for (size_t at = text.find(TITLE_END); at != std::string::npos; at = text.find(TITLE_END, at + 1)) {
        if (at < FREE_WIDTH) continue;
        text.replace(at - FREE_WIDTH, FREE_WIDTH, "{{free}}");
        at = at - FREE_WIDTH + std::strlen("{{free}}");
    }
}

// The move home that the host layer adds behind a clear.
void drop_home_after_clear(std::string& text) {
    const std::string clear_home = CLEAR + HOME;
    for (size_t at = text.find(clear_home); at != std::string::npos; at = text.find(clear_home, at + 1)) {
        text.erase(at + CLEAR.size(), HOME.size());
    }
}

// The size field of every information line whose attribute letters begin
// with "d".
void mask_directory_sizes(std::string& text) {
    for (size_t at = text.find(INFO_ATTR); at != std::string::npos; at = text.find(INFO_ATTR, at + 1)) {
        if (text.compare(at + INFO_ATTR.size(), 1, "d") != 0) continue;
        const size_t size = text.find(INFO_SIZE, at);
        if (size == std::string::npos) break;
        const size_t from = size + INFO_SIZE.size();
        const size_t end = text.find(RESTORE, from);
        if (end == std::string::npos) break;
        text.replace(from, end - from, "{{dir size}}");
    }
}

// Masks the interpreter's output of each run in turn; a run whose text is
// not found, or whose output lacks what it must show, is a failure.
void mask_interpreter_output(std::string& text, const std::vector<interpreter_run>& runs, const char* side) {
    size_t at = 0;
    for (const interpreter_run& run : runs) {
        const size_t after = text.find(run.after, at);
        if (after == std::string::npos) {
            ADD_FAILURE() << side << ": no command handed over after " << visible(run.after);
            return;
        }
        const size_t from = after + run.after.size();
        size_t end = text.find(ESC, from);
        if (end == std::string::npos) end = text.size();
        if (end - from < run.trailer.size() ||
            text.compare(end - run.trailer.size(), run.trailer.size(), run.trailer) != 0) {
            ADD_FAILURE() << side << ": the command's output does not end in " << visible(run.trailer) << ":\n"
                          << visible(text.substr(from, end - from));
            return;
        }
        end -= run.trailer.size();
        const std::string output = text.substr(from, end - from);
        EXPECT_NE(upper(output).find(upper(run.shows)), std::string::npos)
            << side << ": the output of the command after " << visible(run.after) << " lacks " << run.shows << ":\n"
            << visible(output);
        text.replace(from, end - from, "{{interpreter}}");
        at = from + std::strlen("{{interpreter}}");
    }
}

// Takes the cells of "." and ".." out of every grid and lays the rest out
// again, five to a line, as the grid is written.
void drop_dot_cells(std::string& text) {
    for (size_t start = text.find(GRID_START); start != std::string::npos; start = text.find(GRID_START, start + 1)) {
        const size_t from = start + GRID_START.size();
        const size_t end = text.find(GRID_END, from);
        if (end == std::string::npos) return;
        std::vector<std::string> cells;
        size_t at = from;
        while (at < end) {
            if (text.compare(at, 2, "\r\n") == 0) {
                at += 2;
                continue;
            }
            const size_t colour_end = text.find('m', at);
            if (text.compare(at, 1, ESC) != 0 || colour_end == std::string::npos || colour_end + 1 + CELL_TEXT > end) {
                ADD_FAILURE() << "not a grid cell: " << visible(text.substr(at, end - at));
                return;
            }
            const std::string cell = text.substr(at, colour_end + 1 + CELL_TEXT - at);
            const std::string name = cell.substr(cell.size() - CELL_TEXT);
            if (name != ".              " && name != "..             ") cells.push_back(cell);
            at = colour_end + 1 + CELL_TEXT;
        }
        std::string grid;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0 && i % GRID_COLUMNS == 0) grid += "\r\n";
            grid += cells[i];
        }
        text.replace(from, end - from, grid);
    }
}

// The first cell draw behind each title line: the information line and
// the cell, each framed by save and restore.
void mask_first_cell(std::string& text) {
    for (size_t at = text.find(TITLE_END); at != std::string::npos; at = text.find(TITLE_END, at + 1)) {
        const size_t from = at + TITLE_END.size();
        size_t end = from;
        for (int frame = 0; frame < 2; ++frame) {
            if (text.compare(end, SAVE.size(), SAVE) != 0) break;
            const size_t restore = text.find(RESTORE, end);
            if (restore == std::string::npos) break;
            end = restore + RESTORE.size();
        }
        text.replace(from, end - from, "{{first cell}}");
    }
}

// ---------------------------------------------------------------------
// The scenarios.

struct parity_case {
    const char* name;
    std::vector<std::string> args;  // as typed on the DOS command line
    std::string keys;
    std::vector<interpreter_run> runs;
    // Files that both runs must leave (relative to C:, DOS names).
    std::vector<std::pair<std::string, std::string>> files;
    bool in_root = false;  // start in C:\ rather than C:\WORK
    const char* label = "";
};

void PrintTo(const parity_case& c, std::ostream* out) { *out << c.name; }

// A host shell hands the program its arguments with DOS's double quotes
// already taken off.
std::string host_argument(const std::string& dos) {
    std::string host;
    for (char c : dos) {
        if (c != '"') host += c;
    }
    return host;
}

struct fixture_entry {
    const char* path;
    const char* content;  // nullptr: a directory
    const char* stamp;    // UTC, even seconds
};

// Twelve entries in WORK (".", "..", SUB and nine files, so that the grid
// has three rows), SUB with one newer and one older copy for update, and a
// drive root of its own.
const fixture_entry FIXTURE[] = {
    {"WORK", nullptr, "2018-01-01 01:01:02"},
    {"WORK/SUB", nullptr, "2021-03-04 05:06:08"},
    {"WORK/A.TXT", "hello\r\n", "2020-01-02 03:04:06"},
    {"WORK/B.DAT", "12345", "2020-01-02 03:04:06"},
    {"WORK/C.BAT", "@echo off\r\n", "1999-12-31 23:59:58"},
    {"WORK/D.EXE", "MZ", "1989-03-15 14:05:32"},
    {"WORK/E.COM", "\xC3", "2000-02-29 12:00:00"},
    {"WORK/F", "", "2100-03-01 00:00:00"},
    {"WORK/G.TXT", "g\r\n", "2020-01-02 03:04:06"},
    {"WORK/H.TXT", "h\r\n", "2020-01-02 03:04:06"},
    {"WORK/I.TXT", "i\r\n", "2020-01-02 03:04:07"},  // an odd second
    {"WORK/SUB/B.DAT", "newer", "2022-06-07 08:09:10"},
    {"WORK/SUB/C.BAT", "older", "1999-12-31 23:59:56"},
    {"ROOT.TXT", "root\r\n", "2016-07-08 09:10:12"},
};
const char* const DRIVE_ROOT_STAMP = "2019-05-06 07:08:10";
const char* const ABOVE_ROOT_STAMP = "2017-02-03 04:05:06";

const std::string CONFIRMED = "'g' to no_confirm)y\r\n\r\n";

const parity_case CASES[] = {
    {"usage", {"x"}, "", {}, {}},
    {"quit_color", {}, "q", {}, {}},
    {"quit_mono", {"M"}, "q", {}, {}},
    {"init_quoted", {"C", "\">1h\""}, "q", {}, {}},
    {"end_of_input", {}, "66", {}, {}},
    // Refused moves at the start, both wraps, refused down and right at
    // the end of the listing.
    {"moves", {}, "48666664226668q", {}, {}},
    {"cursor_keys", {"C", "m", "-110081211"}, "\x0C\x0C\x0A\x08\x0Bq", {}, {}},
    {"pc_arrows", {"C", "m", "0080757772"}, std::string("\0M\0M\0P\0K\0H\0G", 12) + "q", {}, {}},
    // A run selected, one deselected, the last entry selected and
    // deselected where the cursor stays.
    {"selection", {}, "666\r\r\r4\r666666\r\rq", {}, {}},
    {"info_about", {}, "p6p@6q", {}, {}},
    // Into SUB and back by its "..".
    {"directories", {}, "66\r6\rq", {}, {}},
    {"drive", {}, "0c6q", {}, {}},
    // A pattern, a pattern that finds nothing, Enter alone for *.*.
    {"pattern", {}, "w*.TXT\r6wZZZ\rw\rq", {}, {}},
    // A.TXT and B.DAT selected, copied to SUB: A.TXT confirmed, B.DAT
    // skipped with ESC.
    {"copy",
     {},
     "666\r\rcSUB\ry\x1B q",
     {{CONFIRMED, "", "copied"}},
     {{"WORK/SUB/A.TXT", "hello\r\n"}, {"WORK/SUB/B.DAT", "newer"}}},
    // A.TXT absent in SUB, B.DAT newer there, C.BAT older; "g" asks no more.
    {"update",
     {},
     "666\r\r\ruSUB\rg q",
     {{"copy A.TXT  SUB\\A.TXT\r\n", "\r\n\r\n", "copied"}, {"copy C.BAT  SUB\\C.BAT\r\n", "\r\n\r\n", "copied"}},
     {{"WORK/SUB/A.TXT", "hello\r\n"}, {"WORK/SUB/B.DAT", "newer"}, {"WORK/SUB/C.BAT", "@echo off\r\n"}}},
    {"dot_dir", {}, "..dir\r q", {{"dir\r\n" + ESC + "[7;36m", "", "SUB"}}, {}},
    {"label", {}, "q", {}, {}, true, "DATA"},
};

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
    if (dos_text != host_text) {
        write_file(work_ / "dos.normalised", dos_text);
        write_file(work_ / "host.normalised", host_text);
        size_t at = 0;
        while (at < dos_text.size() && at < host_text.size() && dos_text[at] == host_text[at]) ++at;
        const size_t from = at > 160 ? at - 160 : 0;
        ADD_FAILURE() << c.name << ": the streams differ at byte " << at << " (DOSBox " << dos_text.size()
                      << " bytes, host " << host_text.size() << ")\n--- DOSBox from byte " << from << ":\n"
                      << visible(dos_text.substr(from, 400)) << "\n--- host from byte " << from << ":\n"
                      << visible(host_text.substr(from, 400));
    }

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
