// TOVA.COM and the int 21h layer as real DOS programs under DOSBox: keys
// from a file through "<", output to a file through ">", compared byte for
// byte with the streams in expected/.
//
// Expected streams are plain bytes, with three kinds of marks filled in
// before the comparison:
//   {{size:PATH}}  the size field (8 columns) of a directory of drive C:,
//                  PATH relative to its root ("." the root, ".." the folder
//                  above it), whose size DOSBox takes from the host;
//   {{free}}       the 8 columns of the free-space figure on the title
//                  line, masked in the output since it depends on DOSBox;
//   {{bytes free}} DOSBox's own free-byte figure in a DIR listing, masked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#include "dosbox_files.h"
#include "support/temp_tree.h"

namespace {

using dosbox_files::read_file;
using dosbox_files::set_stamp;
using dosbox_files::visible;
using dosbox_files::write_file;

// One entry of a fixture: a file with its bytes or, without content, a
// directory; stamped with a fixed UTC time (even seconds, as DOS keeps).
struct fixture_entry {
    std::string path;
    const char* content;  // nullptr: a directory
    std::string stamp;    // "YYYY-MM-DD HH:MM:SS"
};

const char* const ROOT_STAMP = "2019-05-06 07:08:10";


// The size column of the information line: right-aligned in 8 columns.
std::string size_field(uintmax_t size) {
    std::string digits = std::to_string(size);
    return std::string(digits.size() < 8 ? 8 - digits.size() : 0, ' ') + digits;
}

// Masks the free-space figure in front of each "fre" that ends a title
// line, and the figure of DOSBox's "bytes free" line of a DIR listing.
std::string mask_free_space(std::string text) {
    const std::string title_end = "fre\r\n";
    for (size_t at = text.find(title_end); at != std::string::npos; at = text.find(title_end, at + 1)) {
        if (at >= 8) {
            text.replace(at - 8, 8, "{{free}}");
            at = at - 8 + std::string("{{free}}").size();
        }
    }
    const std::string bytes_free = " Bytes free.";
    for (size_t at = text.find(bytes_free); at != std::string::npos; at = text.find(bytes_free, at + 1)) {
        size_t start = at;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == ',')) {
            --start;
        }
        text.replace(start, at - start, "{{bytes free}}");
        at = start + std::string("{{bytes free}}").size();
    }
    return text;
}


// The programs under test: the build's, or those named by TOVA_COM and
// PROBE_COM in the environment (to run these tests against another build).
const char* program(const char* variable, const char* built) {
    const char* named = std::getenv(variable);
    return named != nullptr && named[0] != 0 ? named : built;
}
const char* tova_com() { return program("TOVA_COM", TOVA_COM_PATH); }
const char* probe_com() { return program("PROBE_COM", PROBE_COM_PATH); }

struct run_result {
    int dosbox_status = -1;
    int exit_status = -1;
    std::string output;
};

struct run_options {
    std::vector<std::string> args;
    std::string keys;
    std::string label;
    std::vector<std::string> before;  // DOS commands run on C: first
    // Keys typed on the keyboard instead of redirected input: the probe
    // puts them into the BIOS buffer first ("~" for Enter, no double
    // quote, 15 at most).
    std::string typed;
};

class DosBox : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(DOSBOX_PATH).empty()) GTEST_SKIP() << "needs dosbox (tools/deps test installs it)";
        tree_ = std::make_unique<support::temp_tree>("tova-dosbox-" + support::current_test_name() + "-", "",
                                                     support::on_failure::keep);
        work_ = tree_->root();
        fs::create_directories(work_ / "top" / "c");
        fs::create_directories(work_ / "run");
    }

    fs::path drive_c() const { return work_ / "top" / "c"; }

    // Creates the entries on drive C:, then stamps them, the root and the
    // folder above it, so that every stamp DOSBox shows is fixed.
    void make_fixture(const std::vector<fixture_entry>& entries) {
        for (const fixture_entry& e : entries) {
            const fs::path path = drive_c() / e.path;
            if (e.content == nullptr) {
                fs::create_directories(path);
            } else {
                write_file(path, e.content);
            }
        }
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const fs::path path = drive_c() / it->path;
            set_stamp(path, it->stamp);
        }
        set_stamp(drive_c(), ROOT_STAMP);
        set_stamp(work_ / "top", ROOT_STAMP);
    }

    run_result run(const char* program, const run_options& options) {
        std::string command = std::string("'") + RUN_DOSBOX + "'";
        if (!options.label.empty()) command += " -l " + options.label;
        if (options.typed.empty()) {
            write_file(work_ / "keys", options.keys);
            command += " -k '" + (work_ / "keys").string() + "'";
        } else {
            // The probe must be on D: beside the program.
            const fs::path probe = fs::path(program).parent_path() / "PROBE.COM";
            if (!fs::exists(probe)) fs::copy_file(probe_com(), probe);
            command += " -c -b 'D:\\PROBE.COM stuff \"" + options.typed + "\"'";
        }
        for (const std::string& b : options.before) command += " -b '" + b + "'";
        command += " '" + drive_c().string() + "' '" + (work_ / "run").string() + "' '" + program + "'";
        for (const std::string& a : options.args) command += " '" + a + "'";
        command = "DOSBOX='" + std::string(DOSBOX_PATH) + "' " + command;
        run_result result;
        const int status = std::system(command.c_str());
        result.dosbox_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.output = read_file(work_ / "run" / "e" / "OUT.TXT");
        const std::string exit_text = read_file(work_ / "run" / "e" / "STATUS.TXT");
        if (!exit_text.empty()) result.exit_status = std::atoi(exit_text.c_str());
        return result;
    }

    // The expected stream with the directory sizes of this run's fixture.
    std::string expected(const std::string& name) {
        std::string text = read_file(fs::path(EXPECTED_DIR) / name);
        EXPECT_FALSE(text.empty()) << "no expected stream " << name;
        for (size_t at = text.find("{{size:"); at != std::string::npos; at = text.find("{{size:", at + 1)) {
            const size_t end = text.find("}}", at);
            const std::string path = text.substr(at + 7, end - at - 7);
            text.replace(at, end + 2 - at, size_field(directory_size(drive_c() / path)));
        }
        return text;
    }

    static uintmax_t directory_size(const fs::path& path) {
        struct stat s {};
        return stat(path.c_str(), &s) == 0 ? static_cast<uintmax_t>(s.st_size) : 0;
    }

    // Compares byte for byte; on a difference shows where, and keeps the
    // masked output beside the run for inspection.
    void expect_stream(const std::string& name, const run_result& result) {
        EXPECT_EQ(result.dosbox_status, 0) << "DOSBox did not end by itself";
        const std::string actual = mask_free_space(result.output);
        const std::string want = expected(name);
        if (actual == want) return;
        write_file(work_ / ("actual-" + name), actual);
        size_t at = 0;
        while (at < actual.size() && at < want.size() && actual[at] == want[at]) ++at;
        const size_t from = at > 120 ? at - 120 : 0;
        ADD_FAILURE() << name << ": streams differ at byte " << at << " (output " << actual.size()
                      << " bytes, expected " << want.size() << ")\n--- expected from byte " << from << ":\n"
                      << visible(want.substr(from, 400)) << "\n--- output from byte " << from << ":\n"
                      << visible(actual.substr(from, 400));
    }

    std::unique_ptr<support::temp_tree> tree_;
    fs::path work_;
};

// ---------------------------------------------------------------------
// The layer alone, through the probe program.

const std::vector<fixture_entry> PROBE_FIXTURE = {
    {"SUB", nullptr, "2021-03-04 05:06:08"},
    {"A.TXT", "hello\r\n", "2020-01-02 03:04:06"},
    {"B.DAT", "12345", "2020-01-02 03:04:06"},
};

TEST_F(DosBox, ProbeRunsTheLayerServicesAndAChild) {
    make_fixture(PROBE_FIXTURE);
    const run_result r = run(probe_com(), {});
    expect_stream("probe_all.out", r);
    EXPECT_EQ(r.exit_status, 3);
}

TEST_F(DosBox, ProbeSplitsArgumentsAtBlanksAndTabsKeepingQuotedStretches) {
    make_fixture(PROBE_FIXTURE);
    run_options options;
    options.args = {"args", "C", "\">1h\"", "x\"y z\"w", "\"\"", "\ttab", " "};
    const run_result r = run(probe_com(), options);
    expect_stream("probe_args.out", r);
    EXPECT_EQ(r.exit_status, 3);
}

TEST_F(DosBox, ProbeReadsRedirectedKeysAndLinesToTheEndOfInput) {
    make_fixture(PROBE_FIXTURE);
    run_options options;
    options.args = {"input"};
    options.keys = std::string("ab\0\xFF.x\r\nline one\r\nlonger than seven\nlf\rcr only\r\r\nlast", 53);
    const run_result r = run(probe_com(), options);
    expect_stream("probe_input.out", r);
    EXPECT_EQ(r.exit_status, 3);
}

TEST_F(DosBox, ProbeReportsTheInterpreterMissing) {
    make_fixture(PROBE_FIXTURE);
    struct missing_case {
        const char* setting;
        const char* expected;
    };
    const missing_case cases[] = {
        {"set COMSPEC=", "probe_comspec_unset.out"},
        {"set COMSPEC=Z:\\NOPE.COM", "probe_comspec_no_file.out"},
        {"set COMSPEC=C:\\NODIR\\COMMAND.COM", "probe_comspec_no_path.out"},
    };
    for (const missing_case& c : cases) {
        run_options options;
        options.args = {"exec"};
        options.before = {c.setting};
        const run_result r = run(probe_com(), options);
        expect_stream(c.expected, r);
        EXPECT_EQ(r.exit_status, 3) << c.setting;
    }
}

// ---------------------------------------------------------------------
// TOVA.COM.

// Twelve entries in the root: ".", ".." (DOSBox lists both in a drive's
// root), SUB and nine files, so that the grid has a second and a third row.
std::vector<fixture_entry> tova_fixture() {
    return {
        {"SUB", nullptr, "2021-03-04 05:06:08"},   {"A.TXT", "hello\r\n", "2020-01-02 03:04:06"},
        {"B.DAT", "12345", "2020-01-02 03:04:06"}, {"C.BAT", "@echo off\r\n", "1999-12-31 23:59:58"},
        {"D.EXE", "MZ", "1989-03-15 14:05:32"},    {"E.COM", "\xC3", "2000-02-29 12:00:00"},
        {"F", "", "2100-03-01 00:00:00"},          {"G.TXT", "g\r\n", "2020-01-02 03:04:06"},
        {"H.TXT", "h\r\n", "2020-01-02 03:04:06"}, {"I.TXT", "i\r\n", "2020-01-02 03:04:06"},
    };
}

struct tova_case {
    const char* expected;
    std::vector<std::string> args;
    std::string keys;
    const char* label;
    int status;
};

void PrintTo(const tova_case& c, std::ostream* out) { *out << c.expected; }

class TovaScreens : public DosBox, public ::testing::WithParamInterface<tova_case> {};

TEST_P(TovaScreens, WritesTheExpectedStream) {
    make_fixture(tova_fixture());
    const tova_case& c = GetParam();
    run_options options;
    options.args = c.args;
    options.keys = c.keys;
    options.label = c.label;
    const run_result r = run(tova_com(), options);
    expect_stream(c.expected, r);
    EXPECT_EQ(r.exit_status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    DosBox, TovaScreens,
    ::testing::Values(tova_case{"usage.out", {"x"}, "", "", 1}, tova_case{"quit_color.out", {}, "q", "", 1},
                      tova_case{"quit_mono.out", {"M"}, "q", "", 1},
                      tova_case{"init_quoted.out", {"C", "\">1h\""}, "q", "", 1},
                      tova_case{"cursor_keys.out", {"C", "m", "-110081211"}, "\x0C\x0A\x08\x0Bq", "", 1},
                      tova_case{"moves.out", {}, "666664288q", "", 1},
                      tova_case{"selection.out", {}, "666\r\r4\rq", "", 1},
                      tova_case{"wild.out", {}, "w*.TXT\rq", "", 1}, tova_case{"label.out", {}, "q", "DATA", 1},
                      tova_case{"end_of_input.out", {}, "6", "", 1}, tova_case{"dot_dir.out", {}, "..dir\r q", "", 1},
                      // PgDn, F10, Home and F6 (0 and the scan code of "Q",
                      // "D", "G", "@") only ring; then "q" quits.
                      tova_case{"function_keys.out", {}, std::string("\0Q\0D\0G\0@q", 9), "", 1}),
    [](const ::testing::TestParamInfo<tova_case>& info) {
        std::string name = info.param.expected;
        name = name.substr(0, name.find('.'));
        return name;
    });

// Started with no argument, TOVA.COM takes its arguments from its
// environment's TOVA, as set at the prompt: the same streams as when they
// are given on the command line.
TEST_F(DosBox, WithNoArgumentTheVariableTovaGivesThem) {
    make_fixture(tova_fixture());
    const struct {
        const char* set;
        std::string keys;
        const char* expected;
    } cases[] = {
        {"SET TOVA=M", "q", "quit_mono.out"},
        {"SET TOVA=C m -110081211", "\x0C\x0A\x08\x0Bq", "cursor_keys.out"},
    };
    for (const auto& c : cases) {
        run_options options;
        options.keys = c.keys;
        options.before = {c.set};
        const run_result r = run(tova_com(), options);
        expect_stream(c.expected, r);
        EXPECT_EQ(r.exit_status, 1) << c.set;
    }
}

// A batch's own work, checked on the host disk afterwards.

TEST_F(DosBox, CopyBatchCopiesTheSelectionThroughTheInterpreter) {
    make_fixture(tova_fixture());
    run_options options;
    // A.TXT selected, "c", the parameter SUB, confirmed; the closing key; quit.
    options.keys = "666\rcSUB\ry q";
    const run_result r = run(tova_com(), options);
    expect_stream("copy.out", r);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(read_file(drive_c() / "SUB" / "A.TXT"), "hello\r\n");
    EXPECT_FALSE(fs::exists(drive_c() / "SUB" / "B.DAT"));
}

TEST_F(DosBox, CopyBatchSkipsAnEntryAnsweredWithEscape) {
    make_fixture(tova_fixture());
    run_options options;
    // A.TXT and B.DAT selected; A.TXT refused with ESC, B.DAT confirmed.
    options.keys = "666\r\rcSUB\r\x1By q";
    const run_result r = run(tova_com(), options);
    expect_stream("copy_escape.out", r);
    EXPECT_FALSE(fs::exists(drive_c() / "SUB" / "A.TXT"));
    EXPECT_EQ(read_file(drive_c() / "SUB" / "B.DAT"), "12345");
}

TEST_F(DosBox, AttributeBatchAsksForBothBitsAndConfirms) {
    make_fixture(tova_fixture());
    run_options options;
    options.keys = "666\ra11y q";
    const run_result r = run(tova_com(), options);
    // DOSBox 0.74 accepts a change of attributes on a mounted folder but
    // keeps none, so only the dialogue can be checked here.
    expect_stream("atrb.out", r);
    EXPECT_EQ(r.exit_status, 1);
}

TEST_F(DosBox, UpdateBatchCopiesWhatIsAbsentOrOlderAndKeepsWhatIsNewer) {
    std::vector<fixture_entry> fixture = tova_fixture();
    fixture.push_back({"SUB/B.DAT", "newer", "2022-06-07 08:09:10"});
    fixture.push_back({"SUB/C.BAT", "older", "1999-12-31 23:59:56"});
    make_fixture(fixture);
    run_options options;
    // A.TXT, B.DAT and C.BAT selected, "u", the target SUB, "g" for no
    // more questions.
    options.keys = "666\r\r\ruSUB\rg q";
    const run_result r = run(tova_com(), options);
    expect_stream("update.out", r);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(read_file(drive_c() / "SUB" / "A.TXT"), "hello\r\n");
    EXPECT_EQ(read_file(drive_c() / "SUB" / "B.DAT"), "newer");
    EXPECT_EQ(read_file(drive_c() / "SUB" / "C.BAT"), "@echo off\r\n");
}

// Keys from the keyboard itself (functions 08h, 01h and 0Ah) rather than
// from redirected input. DOS echoes the typed line to standard output, and
// the layer ends it with a line feed; DOSBox echoes the answers of 01h on
// the screen only, so they are not in the stream.
TEST_F(DosBox, KeyboardInputGoesThroughTheKeyboardFunctions) {
    make_fixture(tova_fixture());
    run_options options;
    // A pattern typed at "Wild card=", A.TXT selected, an attribute batch
    // answered 1 and 0 and confirmed, the closing key, quit.
    options.typed = "w*.TXT~~a10y q";
    const run_result r = run(tova_com(), options);
    expect_stream("keyboard.out", r);
    EXPECT_EQ(r.exit_status, 1);
}

}  // namespace
