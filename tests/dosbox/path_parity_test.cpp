// Search patterns typed at `w`, on both builds: TOVA.COM under DOSBox on a
// FAT image, and the host's tova on a folder that holds the same names.
// What each pattern must list is worked out here from the image's own
// entries by the DOS kernel's rules (model_search below), never taken from
// either build: "/" separates like "\" and a doubled separator counts as
// one, but two in front start a network name, which finds nothing; a "."
// component is dropped, ".." goes up, a name holds at most one dot and
// nothing may follow its extension, one of the characters that end a name
// (" , ; < = > [ ] |) leaves the rest of the path unread and so finds
// nothing; names are compared in their 8 + 3 form with "?" matching any
// character, blank padding included, and "*" filling its field with "?"; a
// device name, with any extension, in a folder that is there, finds the
// device itself.
//
// DOSBox 0.74 differs from DOS in these ways, masked on its side only:
// - a file without an extension comes back from find first as "A.", so
//   its cell reads "A       .   ": the dot is taken out of such cells;
// - a blank in a name is dropped ("A B" finds AB, where DOS looks for a
//   file "A B"): the rows marked BLANK_DROPPED expect of DOSBox what DOS
//   lists for the pattern without its blanks;
// - it folds two separators in front into one, so the rows marked
//   LEADING_PAIR_FOLDED expect of DOSBox what DOS lists with one;
// - it knows no AUX, COM1 or CLOCK$ device: the rows marked NO_SUCH_DEVICE
//   expect of DOSBox what DOS lists for a file of that name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../freedos/freedos_machine.h"
#include "dos_vocabulary/dos_types.h"
#include "fat_image.h"
#include "support/process.h"
#include "support/temp_tree.h"
#include "support/visible.h"

namespace {

namespace fs = std::filesystem;
using fat_image::dir_entry;
using fat_image::image;

constexpr int RUN_MS = 60000;
const char* const STAMP = "2020-01-02 03:04:06";

// The 36 names of the root: no extension, one letter, every symbol DOS
// allows in a name, A.B beside AB, extensions of one to three characters,
// two directories. SUBDIR and D.IR hold a few more.
const char* const ROOT_FILES[] = {
    "A",    "AB",     "A.B",        "AB.C",  "Z",     "NOEXT", "ABCDEFGH", "ABCDEFGH.IJK", "X.1",
    "X.12", "X.123",  "README.TXT", "B.TXT", "!",     "#1.$",  "$$$.$$$",  "%X%.%",        "&",
    "'Q'",  "(P).()", "-.-",        "@.@",   "^_^",   "_",     "`.`",      "{}.~",         "~X",
    "Q.T",  "1",      "12345678.9", "A1.B2", "AA.BB", "C.A",   "BB.A",
};
// mtools will not write an apostrophe into a short name: the file goes in
// as QUOTED_STANDIN and its entry is given the name then.
const char* const QUOTED = "'Q'";
const char* const QUOTED_STANDIN = "QQQ";
const char* const ROOT_DIRS[] = {"SUBDIR", "D.IR"};
const char* const SUBDIR_FILES[] = {"IN.TXT", "INNER", "A.B"};
const char* const DIR_X_FILES[] = {"DEEP.X"};

enum quirk { NONE, BLANK_DROPPED, LEADING_PAIR_FOLDED, NO_SUCH_DEVICE };

struct pattern_row {
    const char* pattern;
    bool in_subdir = false;  // typed with C:\SUBDIR the current directory, else C:\ .
    quirk dosbox = NONE;
};

// Where FreeDOS's kernel lists otherwise than DOS, by pattern; every other
// pattern it lists as DOS does.
struct freedos_row {
    const char* pattern;
    bool in_subdir;
    const char* why;
};
// A character that ends a name, behind a full field or a "*", ends the
// pattern there: FreeDOS lists what the pattern before it finds, where DOS
// finds nothing. Two slashes in front are folded into one (as DOSBox
// folds them); two backslashes still start a network name.
const std::vector<freedos_row> FREEDOS_QUIRKS = {
    {"*.*|", false, "ends the name"},        {"X.123|", false, "ends the name"}, {"A*|", false, "ends the name"},
    {"*|.*", false, "ends the name"},        {"*.*\"", false, "ends the name"},  {"*.*,", false, "ends the name"},
    {"*.*;", false, "ends the name"},        {"*.*<", false, "ends the name"},   {"*.*=", false, "ends the name"},
    {"*.*>", false, "ends the name"},        {"*.*[", false, "ends the name"},   {"*.*]", false, "ends the name"},
    {"//*.*", false, "leading pair folded"},
};

// Every pattern is typed at `w` in one session per start directory; `w`
// takes up to PATTERN_MAX characters. Left out, as DOSBox's image drives
// take them otherwise and DOS's answer is not the same on every version:
// wild cards in a folder ("SUB*\*.*", DOSBox walks into SUBDIR); the host
// refuses them.
constexpr size_t PATTERN_MAX = 19;
const pattern_row PATTERNS[] = {
    // Names without wild cards, in any case, cut to 8 + 3 as DOS cuts them.
    {"A"},
    {"AB"},
    {"A.B"},
    {"AB.C"},
    {"Z"},
    {"NOEXT"},
    {"ABCDEFGH"},
    {"ABCDEFGH.IJK"},
    {"X.1"},
    {"X.12"},
    {"X.123"},
    {"README.TXT"},
    {"readme.txt"},
    {"!"},
    {"#1.$"},
    {"$$$.$$$"},
    {"%X%.%"},
    {"&"},
    {"'Q'"},
    {"(P).()"},
    {"-.-"},
    {"@.@"},
    {"^_^"},
    {"_"},
    {"`.`"},
    {"{}.~"},
    {"~X"},
    {"12345678.9"},
    {"SUBDIR"},
    {"D.IR"},
    {"ABCDEFGHIJ"},
    {"X.1234"},
    {"ABCDEFGHXYZ.IJKLM"},
    {"A."},
    {"NOEXT."},
    {"SUBDIR."},
    {"A B", false, BLANK_DROPPED},
    {"NOPE"},
    // Wild cards in every position.
    {"*"},
    {"*.*"},
    {"*."},
    {".*"},
    {"?"},
    {"??"},
    {"???????"},
    {"????????"},
    {"?.?"},
    {"?.??"},
    {"?.???"},
    {"*.?"},
    {"*.??"},
    {"*.???"},
    {"A*"},
    {"A*.*"},
    {"*B"},
    {"A?"},
    {"A?.*"},
    {"?B"},
    {"?B.*"},
    {"A*.B"},
    {"A*.B*"},
    {"*.B"},
    {"*.C"},
    {"*.T?T"},
    {"*.?XT"},
    {"X.*"},
    {"X.1*"},
    {"X.1?"},
    {"X.1??"},
    {"X.?2?"},
    {"??.??"},
    {"AB*."},
    {"A.*"},
    {"A.?"},
    {"*.$*"},
    {"$*.*"},
    {"*.~"},
    {"{*"},
    {"`*.*"},
    {"~*"},
    {"(*"},
    {"1*.*"},
    {"12345678.*"},
    {"ABCDEFG?.*"},
    {"ABCDEFGH.I*"},
    {"*.IJK"},
    {"D.*"},
    {"SUB*"},
    {"SUBDIR.*"},
    {"*DIR"},
    // A name holds at most one dot, and nothing follows its extension.
    {"*.*.*"},
    {"*.*."},
    {"A.."},
    {"A.B.C"},
    {"AB.C."},
    {"SUBDIR\\A.B.C"},
    {"A.B.C\\..\\*.*"},
    // Folders, drives and the two separators.
    {"SUBDIR\\*.*"},
    {"SUBDIR\\*"},
    {"SUBDIR\\I*.*"},
    {"SUBDIR\\?????"},
    {"SUBDIR/*.*"},
    {"/*.*"},
    {"/A*"},
    {"\\*.*"},
    {"\\SUBDIR\\*.TXT"},
    {"C:*.*"},
    {"C:\\*.*"},
    {"c:/subdir/*.*"},
    {"C:SUBDIR\\*.*"},
    {"D.IR\\*.*"},
    {"D.IR\\*"},
    {"SUBDIR\\..\\*.*"},
    {"SUBDIR\\..\\A*"},
    {"SUBDIR\\.\\*.*"},
    {".\\*.*"},
    {".\\A.B"},
    {"SUBDIR\\."},
    {"SUBDIR\\.."},
    {"D.IR\\."},
    {"SUBDIR\\"},
    {"."},
    {"NOPE\\..\\A*"},
    {"\\SUBDIR\\..\\D.IR\\*"},
    {"Q:*.*"},
    {"A.B\\*.*"},
    {"NOPE\\*.*"},
    // A doubled separator inside a path counts as one; two in front start a
    // network name.
    {"SUBDIR\\\\*.*"},
    {"SUBDIR//*.*"},
    {"C:SUBDIR\\\\*.*"},
    {"SUBDIR\\/IN.TXT"},
    {"\\\\SUBDIR\\*.*", false, LEADING_PAIR_FOLDED},
    {"//*.*", false, LEADING_PAIR_FOLDED},
    // The characters that end a name, after a full field, after "*", and
    // inside a name or a folder; "+" is none of them.
    {"*.*|"},
    {"ABCDEFGH;.TXT"},
    {"X.123|"},
    {"A*|"},
    {"*|.*"},
    {"A;B"},
    {"|"},
    {"*.*\""},
    {"*.*,"},
    {"*.*;"},
    {"*.*<"},
    {"*.*="},
    {"*.*>"},
    {"*.*["},
    {"*.*]"},
    {"SUB|\\*.*"},
    {"*+"},
    // Device names, in any case, with any extension, in a folder that is
    // there.
    {"NUL"},
    {"nul"},
    {"NUL.TXT"},
    {"CON"},
    {"CON.*"},
    {"PRN"},
    {"LPT1"},
    {"AUX", false, NO_SUCH_DEVICE},
    {"COM1", false, NO_SUCH_DEVICE},
    {"CLOCK$", false, NO_SUCH_DEVICE},
    {"SUBDIR\\NUL"},
    {"NOPE\\NUL"},
    {"NU?"},
    // From C:\SUBDIR.
    {"*.*", true},
    {"..\\*.*", true},
    {"../*.*", true},
    {"..\\A*.*", true},
    {".", true},
    {"..", true},
    {"..\\SUBDIR\\.", true},
    {".\\*.*", true},
    {"\\*.*", true},
    {"IN*", true},
    {"..\\D.IR\\*.*", true},
    {"..\\SUBDIR\\..\\*.*", true},
    {"..\\*.*.*", true},
    {"A.B", true},
    {"..\\A.B", true},
    {"..\\\\*.*", true},
    {"NUL", true},
    {"..\\CON.*", true},
};

// ---------------------------------------------------------------------
// The DOS kernel's rules, over the image's entries.

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One field in its fixed form: "*" fills the rest with "?", longer text
// is cut, shorter padded with blanks.
std::string fixed_field(const std::string& text, size_t width) {
    std::string field;
    for (char c : text) {
        if (field.size() == width) break;
        if (c == '*') {
            field.append(width - field.size(), '?');
            break;
        }
        field += c;
    }
    field.append(width - field.size(), ' ');
    return field;
}

// The 11-character form of a name or pattern with at most one dot.
std::string fixed_form(const std::string& name) {
    if (name == "." || name == "..") return fixed_field(name, 8) + "   ";
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    return upper(fixed_field(base, 8) + fixed_field(ext, 3));
}

bool fixed_match(const std::string& pattern, const std::string& name) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

using directory_tree = std::map<std::string, std::vector<dir_entry>>;  // by DOS path, "" the root

// DOS's device names, found whatever their case and extension; DOSBox's
// own, with its quirk.
bool is_device(const std::string& name, bool in_dosbox) {
    static const char* const DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    static const char* const NOT_IN_DOSBOX[] = {"AUX", "COM1", "CLOCK$"};
    const std::string base = upper(name.substr(0, name.find('.')));
    if (in_dosbox && std::find(std::begin(NOT_IN_DOSBOX), std::end(NOT_IN_DOSBOX), base) != std::end(NOT_IN_DOSBOX))
        return false;
    return std::find(std::begin(DEVICES), std::end(DEVICES), base) != std::end(DEVICES);
}

// What find first and find next give for the pattern, with cwd the current
// directory's components; nothing when DOS refuses the path. With a quirk,
// what DOSBox gives for the row instead.
std::vector<dir_entry> model_search(std::string pattern, const std::vector<std::string>& cwd,
                                    const directory_tree& tree, quirk dosbox = NONE) {
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    // Trailing blanks end the name.
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    const bool drive_given = pattern.size() >= 2 && pattern[1] == ':';
    if (drive_given) {
        if (std::toupper(static_cast<unsigned char>(pattern[0])) != 'C') return {};  // only C: is there
        pattern = pattern.substr(2);
    }
    if (!drive_given && pattern.compare(0, 2, "\\\\") == 0) {
        if (dosbox != LEADING_PAIR_FOLDED) return {};  // a network name
        pattern = pattern.substr(1);
    }
    std::vector<std::string> path = cwd;
    if (!pattern.empty() && pattern[0] == '\\') {
        path.clear();
        pattern = pattern.substr(1);
    }
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
        const size_t sep = pattern.find('\\', from);
        pieces.push_back(pattern.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
        if (sep == std::string::npos) break;
        from = sep + 1;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (piece.empty() && i + 1 < pieces.size()) continue;  // a doubled separator
        if (piece.empty()) return {};                          // no name at the end
        // The name ends there, and the rest of the path is never read.
        if (piece.find_first_of("\",;<=>[]|") != std::string::npos) return {};
        if (piece != "." && piece != ".." && std::count(piece.begin(), piece.end(), '.') > 1) return {};
        if (piece == ".") continue;
        if (piece == "..") {
            if (path.empty()) return {};
            path.pop_back();
            continue;
        }
        path.push_back(piece);
    }
    if (path.empty()) return {};  // the root has no entry of its own
    // Walk the folders to the one holding the last name.
    std::string dir;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i].find_first_of("*?") != std::string::npos) return {};
        const auto entries = tree.find(dir);
        if (entries == tree.end()) return {};
        const dir_entry* next = nullptr;
        for (const dir_entry& e : entries->second) {
            if ((e.attr & ATTR_DIRECTORY) && e.name != "." && e.name != ".." &&
                fixed_form(e.name) == fixed_form(path[i])) {
                next = &e;
            }
        }
        if (next == nullptr) return {};
        dir = dir.empty() ? next->name : dir + "\\" + next->name;
    }
    const auto entries = tree.find(dir);
    if (entries == tree.end()) return {};
    if (is_device(path.back(), dosbox == NO_SUCH_DEVICE)) {
        dir_entry device{};
        device.name = upper(path.back().substr(0, path.back().find('.')));
        device.attr = 0x40;
        return {device};
    }
    std::vector<dir_entry> found;
    const std::string wanted = fixed_form(path.back());
    for (const dir_entry& e : entries->second) {
        if (!(e.attr & ATTR_VOLUME) && fixed_match(wanted, fixed_form(e.name))) found.push_back(e);
    }
    return found;
}

// The 12 characters a name is listed in: a directory's name whole, a
// file's base padded to 8 in front of its dot and extension.
std::string cell_text(const dir_entry& e) {
    std::string text;
    if ((e.attr & (ATTR_DIRECTORY | ATTR_SYSTEM | ATTR_HIDDEN | ATTR_READ_ONLY)) == ATTR_DIRECTORY) {
        text = e.name;
    } else {
        const size_t dot = e.name.find('.');
        text = e.name.substr(0, dot);
        text.append(8 - text.size(), ' ');
        if (dot != std::string::npos) text += e.name.substr(dot);
    }
    text.append(12 - text.size(), ' ');
    return text;
}

std::vector<std::string> cell_texts(const std::vector<dir_entry>& entries) {
    std::vector<std::string> texts;
    for (const dir_entry& e : entries) texts.push_back(cell_text(e));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// ---------------------------------------------------------------------
// The screens read back.

const std::string ESC = "\x1b";
const std::string CLEAR = ESC + "[2J";
const std::string HOME = ESC + "[H";
const std::string GRID_START = CLEAR + ESC + "[1B";
const std::string GRID_END = HOME + ESC + "[22B";
constexpr size_t NAME_WIDTH = 12;
constexpr size_t CELL_WIDTH = 15;

// The cells of every grid drawn, in turn: one grid per listing.
std::vector<std::vector<std::string>> grids_of(std::string output, bool dosbox) {
    // The host layer follows a clear with a move home that DOS's console
    // makes by itself.
    for (size_t at = output.find(CLEAR + HOME); at != std::string::npos; at = output.find(CLEAR + HOME, at)) {
        output.erase(at + CLEAR.size(), HOME.size());
    }
    std::vector<std::vector<std::string>> grids;
    for (size_t start = output.find(GRID_START); start != std::string::npos;
         start = output.find(GRID_START, start + 1)) {
        std::vector<std::string> cells;
        size_t at = start + GRID_START.size();
        const size_t end = output.find(GRID_END, at);
        while (end != std::string::npos && at < end) {
            if (output.compare(at, 2, "\r\n") == 0) {
                at += 2;
                continue;
            }
            const size_t colour_end = output.find('m', at);
            if (output.compare(at, 1, ESC) != 0 || colour_end == std::string::npos ||
                colour_end + 1 + CELL_WIDTH > end) {
                ADD_FAILURE() << "not a grid cell: " << support::visible(output.substr(at, end - at));
                break;
            }
            std::string name = output.substr(colour_end + 1, NAME_WIDTH);
            // DOSBox's "A." for a file without an extension.
            if (dosbox && name[8] == '.' && name.compare(9, 3, "   ") == 0 && name[0] != '.') name[8] = ' ';
            cells.push_back(name);
            at = colour_end + 1 + CELL_WIDTH;
        }
        std::sort(cells.begin(), cells.end());
        grids.push_back(cells);
    }
    return grids;
}

std::string listed(const std::vector<std::string>& cells) {
    std::string text = "{";
    for (const std::string& c : cells) text += " '" + c + "'";
    return text + " }";
}

// ---------------------------------------------------------------------

enum peer { DOSBOX, FREEDOS };

struct session {
    const char* name;
    bool in_subdir;
    peer on;
};

void PrintTo(const session& s, std::ostream* out) { *out << s.name; }

const session SESSIONS[] = {{"root", false, DOSBOX},
                            {"subdir", true, DOSBOX},
                            {"freedos_root", false, FREEDOS},
                            {"freedos_subdir", true, FREEDOS}};

class PathParity : public ::testing::TestWithParam<session> {
protected:
    void SetUp() override {
        const std::string missing = fat_image::missing_tools();
        const std::string skip = GetParam().on == FREEDOS ? freedos::skip_reason()
                                 : missing.empty()        ? ""
                                                          : "needs " + missing + " (tools/deps test installs them)";
        if (!skip.empty()) GTEST_SKIP() << skip;
        tree_ = std::make_unique<support::temp_tree>("tova-paths-" + std::string(GetParam().name) + "-", "",
                                                     support::on_failure::keep);
        work_ = tree_->root();
    }

    // The image, filled; its entries read back as the tree the model uses.
    image make_image() {
        // DOSBox mounts a floppy image as C:; QEMU's C: is a hard disk.
        image disk = GetParam().on == FREEDOS ? image::hard_disk(work_ / "c.img", 40)
                                              : image::floppy(work_ / "c.img", 1440);
        for (const char* d : ROOT_DIRS) disk.make_dir(d, STAMP);
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string f : ROOT_FILES) files.push_back({f == QUOTED ? QUOTED_STANDIN : f, f + "\r\n"});
        disk.put_files("", files, STAMP);
        disk.edit_entry(QUOTED_STANDIN, [](uint8_t* bytes) { bytes[0] = bytes[2] = '\''; });
        files.clear();
        for (const char* f : SUBDIR_FILES) files.push_back({f, f});
        disk.put_files("SUBDIR", files, STAMP);
        files.clear();
        for (const char* f : DIR_X_FILES) files.push_back({f, f});
        disk.put_files("D.IR", files, STAMP);
        for (const std::string dir : {"", "SUBDIR", "D.IR"}) tree[dir] = disk.entries(dir);
        return disk;
    }

    // The host folder with the image's names, read from the image.
    fs::path make_folder() const {
        const fs::path c = work_ / "host" / "c";
        for (const auto& [dir, entries] : tree) {
            std::string host_dir = dir;
            std::replace(host_dir.begin(), host_dir.end(), '\\', '/');
            fs::create_directories(c / host_dir);
            for (const dir_entry& e : entries) {
                if (e.name == "." || e.name == ".." || (e.attr & ATTR_VOLUME)) continue;
                if (e.attr & ATTR_DIRECTORY) {
                    fs::create_directories(c / host_dir / e.name);
                } else {
                    support::write_file((c / host_dir / e.name).string(), std::string(e.size, 'x'));
                }
            }
        }
        return c;
    }

    std::string run_host(const fs::path& c, const std::string& keys) const {
        support::spawn_options options;
        options.argv = {TOVA_PATH};
        options.env = support::environment_with({"TOVA_DRIVES=C=" + c.string(), "TZ=UTC"},
                                                {"COMSPEC=", "TOVA_CURDIRS="});
        options.cwd = (GetParam().in_subdir ? c / "SUBDIR" : c).string();
        const support::run_outcome outcome = support::run_program(options, keys, RUN_MS);
        EXPECT_TRUE(outcome.status.has_value()) << "tova did not end by itself";
        return outcome.out;
    }

    std::unique_ptr<support::temp_tree> tree_;
    fs::path work_;
    directory_tree tree;
};

// What TOVA.COM wrote on the peer for the keys.
std::string run_peer(const fs::path& work, const image& disk, const std::string& keys, bool in_subdir, peer on) {
    if (on == FREEDOS) {
        freedos::boot machine;
        machine.work = work / "dos";
        machine.drive_c = disk.file();
        machine.programs = {TOVA_COM_PATH};
        std::vector<std::string> lines;
        if (in_subdir) lines.push_back("CD SUBDIR");
        lines.push_back("A:\\TOVA.COM");
        const freedos::boot_result dos = freedos::run(machine, {{lines, keys}});
        EXPECT_TRUE(dos.ended && dos.steps[0].ran) << freedos::describe(dos);
        return dos.steps.empty() ? "" : dos.steps[0].output;
    }
    fat_image::tova_run run;
    run.drives = {{'c', &disk}};
    run.keys = keys;
    if (in_subdir) run.before = {"cd SUBDIR"};
    const fat_image::tova_result dos = fat_image::run_tova(work, run, TOVA_COM_PATH, LOG21_COM_PATH, RUN_DOSBOX);
    EXPECT_EQ(dos.dosbox_status, 0) << "DOSBox did not end by itself";
    return dos.output;
}

const freedos_row* freedos_quirk(const pattern_row& row) {
    for (const freedos_row& q : FREEDOS_QUIRKS) {
        if (std::string(q.pattern) == row.pattern && q.in_subdir == row.in_subdir) return &q;
    }
    return nullptr;
}

TEST_P(PathParity, EveryPatternListsWhatDosFinds) {
    const session& s = GetParam();
    const image disk = make_image();
    // The image holds every name as given: none was changed on the way in.
    std::vector<std::string> root_names;
    for (const dir_entry& e : tree[""]) root_names.push_back(e.name);
    for (const char* f : ROOT_FILES)
        EXPECT_NE(std::find(root_names.begin(), root_names.end(), f), root_names.end()) << f;
    for (const char* d : ROOT_DIRS)
        EXPECT_NE(std::find(root_names.begin(), root_names.end(), d), root_names.end()) << d;
    ASSERT_EQ(std::size(ROOT_FILES) + std::size(ROOT_DIRS), 36u);
    const fs::path folder = make_folder();

    std::vector<const pattern_row*> rows;
    std::string keys;
    for (const pattern_row& row : PATTERNS) {
        if (row.in_subdir != s.in_subdir) continue;
        EXPECT_LE(std::string(row.pattern).size(), PATTERN_MAX) << row.pattern;
        rows.push_back(&row);
        keys += "w" + std::string(row.pattern) + "\r";
    }
    keys += "q";
    const std::vector<std::string> cwd = s.in_subdir ? std::vector<std::string>{"SUBDIR"} : std::vector<std::string>{};

    const std::string peer_output = run_peer(work_, disk, keys, s.in_subdir, s.on);
    const std::string host = run_host(folder, keys);

    const auto dos_grids = grids_of(peer_output, s.on == DOSBOX);
    const auto host_grids = grids_of(host, false);
    int dosbox_differences = 0;
    int freedos_differences = 0;
    // The first listing (*.*) and one after each pattern.
    ASSERT_EQ(dos_grids.size(), rows.size() + 1) << s.name << " listings";
    ASSERT_EQ(host_grids.size(), rows.size() + 1) << "host listings";
    for (size_t i = 0; i < rows.size(); ++i) {
        const pattern_row& row = *rows[i];
        const std::vector<std::string> expected = cell_texts(model_search(row.pattern, cwd, tree));
        EXPECT_EQ(host_grids[i + 1], expected) << "host, pattern " << row.pattern << ": " << listed(host_grids[i + 1])
                                               << " where DOS lists " << listed(expected);
        if (s.on == FREEDOS) {
            const freedos_row* quirk = freedos_quirk(row);
            if (quirk != nullptr) {
                EXPECT_NE(dos_grids[i + 1], expected) << "FreeDOS now lists " << row.pattern << " as DOS does";
                ++freedos_differences;
            } else {
                EXPECT_EQ(dos_grids[i + 1], expected)
                    << "FreeDOS, pattern " << row.pattern << ": " << listed(dos_grids[i + 1]) << " where DOS lists "
                    << listed(expected);
            }
            continue;
        }
        std::string dosbox_pattern = row.pattern;
        if (row.dosbox == BLANK_DROPPED) std::erase(dosbox_pattern, ' ');
        const std::vector<std::string> dosbox_expected = cell_texts(
            model_search(dosbox_pattern, cwd, tree, row.dosbox));
        EXPECT_EQ(dos_grids[i + 1], dosbox_expected)
            << "DOSBox, pattern " << row.pattern << ": " << listed(dos_grids[i + 1]) << " where DOS lists "
            << listed(dosbox_expected);
        if (row.dosbox != NONE) ++dosbox_differences;
    }
    std::printf("[ patterns ] %s: %zu patterns, %d listed otherwise by DOSBox, %d by FreeDOS\n", s.name, rows.size(),
                dosbox_differences, freedos_differences);
}

INSTANTIATE_TEST_SUITE_P(Peers, PathParity, ::testing::ValuesIn(SESSIONS),
                         [](const ::testing::TestParamInfo<session>& info) { return std::string(info.param.name); });

}  // namespace
