// tovacmd held against FreeCOM, the FreeDOS command interpreter, on the
// same tree: every command line of the table runs in a folder of its own
// (C:\Rnnn, a fresh copy of one fixture) on FreeDOS under QEMU, all in one
// boot, and through tovacmd /c on a host folder with the same names; the
// text each writes and the folder after are compared.
//
// Each row says how the two compare:
//   SAME     the same text, the same folder after;
//   WORDING  the same folder; the texts differ in FreeCOM's own wording or
//            layout (its DIR, its COPY report), and tovacmd's text holds
//            `ours` as MS-DOS's COMMAND writes it;
//   MSDOS    FreeCOM does otherwise than MS-DOS's COMMAND: tovacmd follows
//            MS-DOS, writes exactly `ours`, and the folders differ in just
//            the entries `differs` names (FreeCOM's left or made).
// Masked on both sides: the free-space figure of DIR's last line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../dosbox/fat_image.h"
#include "dos_vocabulary/dos_types.h"
#include "freedos_machine.h"
#include "support/process.h"
#include "support/temp_tree.h"
#include "support/visible.h"
#include "support/xattr.h"

namespace {

namespace fs = std::filesystem;

enum verdict { SAME, WORDING, MSDOS };

struct row {
    const char* line;
    verdict how = SAME;
    const char* ours = "";     // WORDING: held in tovacmd's text; MSDOS: all of it
    const char* differs = "";  // MSDOS: the entries whose presence or content differs, blank-separated
    const char* keys = "";     // typed to the command on both sides
};

const char* const STAMP = "2020-01-02 03:04:06";

struct fixture_file {
    const char* name;
    const char* content;  // nullptr: a directory
    uint8_t attr;
};

const fixture_file FIXTURE[] = {
    {"A.TXT", "alpha\r\n", ATTR_ARCHIVE},
    {"B.TXT", "bravo\r\n", ATTR_ARCHIVE},
    {"C.DOC", "charlie\r\n", ATTR_ARCHIVE},
    {"NOEXT", "noext\r\n", ATTR_ARCHIVE},
    {"HID.TXT", "hidden\r\n", ATTR_HIDDEN | ATTR_ARCHIVE},
    {"SYS.DAT", "system\r\n", ATTR_SYSTEM | ATTR_ARCHIVE},
    {"RO.TXT", "readonly\r\n", ATTR_READ_ONLY | ATTR_ARCHIVE},
    {"SUB", nullptr, ATTR_DIRECTORY},
    {"SUB/S1.TXT", "sub one\r\n", ATTR_ARCHIVE},
    {"EMPTY", nullptr, ATTR_DIRECTORY},
};

#include "freecom_rows.h"

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string row_dir(size_t n) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03zu", n);
    return name;
}

// The figure in front of " bytes free", blanked.
std::string mask_free(std::string text) {
    const std::string tail = " bytes free";
    for (size_t at = text.find(tail); at != std::string::npos; at = text.find(tail, at + 1)) {
        size_t from = at;
        while (from > 0 && (std::isdigit(static_cast<unsigned char>(text[from - 1])) || text[from - 1] == ',' ||
                            text[from - 1] == '.' || text[from - 1] == ' ')) {
            --from;
        }
        text.replace(from, at - from, " {{free}}");
        at = from + 9;
    }
    return text;
}

using tree_map = std::map<std::string, std::string>;  // path in upper case: content, "<dir>"

void image_tree(const fat_image::image& disk, const std::string& dir, const std::string& shown, tree_map* out) {
    for (const fat_image::dir_entry& e : disk.entries(dir)) {
        if (e.name == "." || e.name == ".." || (e.attr & ATTR_VOLUME)) continue;
        const std::string path = dir + "/" + e.name;
        const std::string name = shown.empty() ? e.name : shown + "/" + e.name;
        if (e.attr & ATTR_DIRECTORY) {
            (*out)[upper(name)] = "<dir>";
            image_tree(disk, path, name, out);
        } else {
            (*out)[upper(name)] = disk.mtype(path).output;
        }
    }
}

tree_map folder_tree(const fs::path& root) {
    tree_map entries;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = upper(fs::relative(e.path(), root).string());
        entries[name] = e.is_directory() ? "<dir>" : support::read_file(e.path().string());
    }
    return entries;
}

// The entries present on one side only or with other content.
std::set<std::string> differing(const tree_map& a, const tree_map& b) {
    std::set<std::string> names;
    for (const auto& [k, v] : a) {
        const auto found = b.find(k);
        if (found == b.end() || found->second != v) names.insert(k);
    }
    for (const auto& [k, v] : b) {
        if (a.find(k) == a.end()) names.insert(k);
    }
    return names;
}

std::set<std::string> words(const std::string& text) {
    std::set<std::string> set;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(' ', at);
        const std::string w = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!w.empty()) set.insert(w);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return set;
}

// The content of the files named (blank-separated) in a tree.
std::string contents(const tree_map& tree, const std::string& names) {
    std::string text;
    for (const std::string& name : words(names)) {
        const auto found = tree.find(name);
        if (found != tree.end()) text += found->second;
    }
    return text;
}

class FreeCom : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = freedos::skip_reason();
        if (!skip.empty()) GTEST_SKIP() << skip;
        tree_ = std::make_unique<support::temp_tree>("tova-freecom-", "", support::on_failure::keep);
        work_ = tree_->root();
        if (!support::keeps_user_xattrs(work_.string())) {
            GTEST_SKIP() << "the temporary folder keeps no user extended attributes: no hidden or system files";
        }
    }

    // One fixture folder per row, on the host; the image gets the same
    // with one mcopy and its attributes with mattrib.
    void make_trees(size_t rows) {
        const fs::path c = work_ / "host" / "c";
        for (size_t n = 0; n < rows; ++n) {
            const fs::path dir = c / row_dir(n);
            fs::create_directories(dir);
            for (const fixture_file& f : FIXTURE) {
                if (f.content == nullptr) {
                    fs::create_directories(dir / f.name);
                } else {
                    support::write_file((dir / f.name).string(), f.content);
                }
            }
        }
        disk_ = std::make_unique<fat_image::image>(fat_image::image::hard_disk(work_ / "c.img", 40));
        // mcopy -m keeps the host stamps.
        for (const auto& e : fs::recursive_directory_iterator(c))
            support::set_mtime(e.path().string(), support::utc(STAMP));
        std::vector<std::string> argv = {"mcopy", "-s", "-m", "-i", disk_->volume()};
        for (size_t n = 0; n < rows; ++n) argv.push_back((c / row_dir(n)).string());
        argv.push_back("::");
        const fat_image::tool_result copied = fat_image::run_tool(
            argv, {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1", "TZ=UTC"});
        ASSERT_EQ(copied.status, 0) << copied.output;
        for (size_t n = 0; n < rows; ++n) {
            for (const fixture_file& f : FIXTURE) {
                if (f.content == nullptr) continue;
                std::vector<std::string> flags;
                if (f.attr & ATTR_HIDDEN) flags.push_back("+h");
                if (f.attr & ATTR_SYSTEM) flags.push_back("+s");
                if (f.attr & ATTR_READ_ONLY) flags.push_back("+r");
                if (!flags.empty()) disk_->set_attributes(row_dir(n) + "/" + f.name, flags);
                const std::string host = (c / row_dir(n) / f.name).string();
                if (f.attr & (ATTR_HIDDEN | ATTR_SYSTEM)) {
                    char text[8];
                    std::snprintf(text, sizeof text, "0x%x", f.attr);
                    ASSERT_TRUE(support::write_dosattrib(host, text)) << host;
                }
                if (f.attr & ATTR_READ_ONLY) {
                    ASSERT_EQ(chmod(host.c_str(), 0444), 0);
                }
            }
        }
        for (const auto& e : fs::recursive_directory_iterator(c))
            support::set_mtime(e.path().string(), support::utc(STAMP));
        support::set_mtime(c.string(), support::utc(STAMP));  // the rows' ".."
    }

    std::string run_tovacmd(size_t n, const row& r) const {
        const std::string line = r.line;
        const fs::path c = work_ / "host" / "c";
        support::spawn_options options;
        options.argv = {TOVACMD_PATH, "/c", line};
        options.env = support::environment_with({"TOVA_DRIVES=C=" + c.string(), "TZ=UTC"},
                                                {"COMSPEC=", "TOVA_CURDIRS="});
        options.cwd = (c / row_dir(n)).string();
        const support::run_outcome outcome = support::run_program(options, r.keys, 20000);
        EXPECT_TRUE(outcome.status.has_value()) << line << ": tovacmd did not end";
        return outcome.out;
    }

    std::unique_ptr<support::temp_tree> tree_;
    fs::path work_;
    std::unique_ptr<fat_image::image> disk_;
};

TEST_F(FreeCom, EveryCommandLineAsTheTableSays) {
    const size_t rows = std::size(ROWS);
    ASSERT_GE(rows, 100u);
    make_trees(rows);
    std::vector<freedos::step> steps;
    for (size_t n = 0; n < rows; ++n) steps.push_back({{"CD \\" + row_dir(n), ROWS[n].line}, ROWS[n].keys});
    freedos::boot machine;
    machine.work = work_ / "dos";
    machine.drive_c = disk_->file();
    machine.timeout_ms = 120000;
    const freedos::boot_result dos = freedos::run(machine, steps);
    ASSERT_TRUE(dos.ended) << freedos::describe(dos);
    const bool dump = std::getenv("FREECOM_DUMP") != nullptr;
    const fs::path c = work_ / "host" / "c";
    int counts[3] = {0, 0, 0};
    for (size_t n = 0; n < rows; ++n) {
        const row& r = ROWS[n];
        ++counts[r.how];
        const std::string theirs = mask_free(dos.steps[n].output);
        const std::string ours = mask_free(run_tovacmd(n, r));
        tree_map their_tree;
        image_tree(*disk_, row_dir(n), "", &their_tree);
        const tree_map our_tree = folder_tree(c / row_dir(n));
        const std::set<std::string> differ = differing(their_tree, our_tree);
        if (dump) {
            std::printf("=== %s\n--- FreeCOM\n%s\n--- tovacmd\n%s\n--- trees differ in:", r.line,
                        support::visible(theirs).c_str(), support::visible(ours).c_str());
            for (const std::string& d : differ) std::printf(" %s", d.c_str());
            std::printf("\n");
            continue;
        }
        SCOPED_TRACE(std::string(r.line) + "\n--- FreeCOM:\n" + support::visible(theirs) + "\n--- tovacmd:\n" +
                     support::visible(ours));
        ASSERT_TRUE(dos.steps[n].ran) << r.line;
        switch (r.how) {
            case SAME:
                EXPECT_EQ(ours, theirs);
                EXPECT_TRUE(differ.empty());
                break;
            case WORDING: {
                // Where the text went into a file, the file's text is the text.
                const std::string our_text = ours + contents(our_tree, r.differs);
                const std::string their_text = theirs + contents(their_tree, r.differs);
                EXPECT_NE(our_text, their_text) << "the same text: the row is SAME";
                EXPECT_NE(our_text.find(r.ours), std::string::npos)
                    << "tovacmd's text lacks " << support::visible(r.ours);
                EXPECT_EQ(differ, words(r.differs));
                break;
            }
            case MSDOS:
                EXPECT_EQ(ours, r.ours);
                EXPECT_EQ(differ, words(r.differs));
                break;
        }
    }
    std::printf("[ freecom  ] %zu lines: %d the same, %d in FreeCOM's wording, %d where FreeCOM is not MS-DOS\n", rows,
                counts[SAME], counts[WORDING], counts[MSDOS]);
    std::printf("[ kernel   ] %s\n", support::visible(dos.version).c_str());
}

}  // namespace
