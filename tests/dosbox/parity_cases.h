// The parity cases shared by the DOSBox and FreeDOS runs: the fixture, the
// key scripts, and the normaliser that masks what differs by nature
// between TOVA.COM under a DOS and the host's tova (see parity_test.cpp).
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dosbox_files.h"

namespace parity {

using dosbox_files::visible;

const char* const FIXTURE_DIR = "WORK";

inline std::string upper(std::string text) {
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

inline void mask_free_space(std::string& text) {
    for (size_t at = text.find(TITLE_END); at != std::string::npos; at = text.find(TITLE_END, at + 1)) {
        if (at < FREE_WIDTH) continue;
        text.replace(at - FREE_WIDTH, FREE_WIDTH, "{{free}}");
        at = at - FREE_WIDTH + std::strlen("{{free}}");
    }
}

// The move home that the host layer adds behind a clear.
inline void drop_home_after_clear(std::string& text) {
    const std::string clear_home = CLEAR + HOME;
    for (size_t at = text.find(clear_home); at != std::string::npos; at = text.find(clear_home, at + 1)) {
        text.erase(at + CLEAR.size(), HOME.size());
    }
}

// The size field of every information line whose attribute letters begin
// with "d".
inline void mask_directory_sizes(std::string& text) {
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
inline void mask_interpreter_output(std::string& text, const std::vector<interpreter_run>& runs, const char* side) {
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
inline void drop_dot_cells(std::string& text) {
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
inline void mask_first_cell(std::string& text) {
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

inline void PrintTo(const parity_case& c, std::ostream* out) { *out << c.name; }

// A host shell hands the program its arguments with DOS's double quotes
// already taken off.
inline std::string host_argument(const std::string& dos) {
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
    // A type batch over A.TXT: the key right behind the Enter that ends
    // the parameter line is read as any other ("g", no more questions).
    {"type_batch", {}, "666\rt\rgxq", {}, {}},
    {"dot_dir", {}, "..dir\r q", {{"dir\r\n" + ESC + "[7;36m", "", "SUB"}}, {}},
    {"label", {}, "q", {}, {}, true, "DATA"},
};

// Fails, showing where, when the two normalised streams differ; both are
// left in work for a closer look.
inline void expect_same_stream(const std::string& dos_text, const std::string& host_text, const char* name,
                               const char* peer, const std::filesystem::path& work) {
    if (dos_text == host_text) return;
    dosbox_files::write_file(work / "dos.normalised", dos_text);
    dosbox_files::write_file(work / "host.normalised", host_text);
    size_t at = 0;
    while (at < dos_text.size() && at < host_text.size() && dos_text[at] == host_text[at]) ++at;
    const size_t from = at > 160 ? at - 160 : 0;
    ADD_FAILURE() << name << ": the streams differ at byte " << at << " (" << peer << " " << dos_text.size()
                  << " bytes, host " << host_text.size() << ")\n--- " << peer << " from byte " << from << ":\n"
                  << visible(dos_text.substr(from, 400)) << "\n--- host from byte " << from << ":\n"
                  << visible(host_text.substr(from, 400));
}

}  // namespace parity
