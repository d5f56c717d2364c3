// The code page bytes on a real DOS kernel and under DOSBox: for each byte
// 0x80..0xFF a file whose short name holds it (written straight into the
// directory entry of the FAT image, so that no tool converts it), listed
// by TOVA.COM on FreeDOS, by TOVA.COM under DOSBox, and by the host's tova over a folder of the same names in
// code page 437, FreeDOS's own. TOVA.COM writes the name's bytes; the host
// writes them as UTF-8, so each DOS cell is read through the code page
// before the two are compared, cell by cell (the host orders by host name,
// DOS by the directory).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../dosbox/fat_image.h"
#include "../dosbox/parity_cases.h"
#include "freedos_machine.h"
#include "host_fs/code_page_choice.h"
#include "naming/code_page.h"
#include "support/process.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace parity;

constexpr int RUN_MS = 60000;

std::string hex(unsigned byte) {
    const char* const digits = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 15], digits[byte & 15]};
}

// The name of byte b's file: "B", the byte, its hex digits.
std::string dos_name(unsigned byte) { return std::string("B") + static_cast<char>(byte) + hex(byte) + ".TXT"; }
// The folder of byte b: 32 bytes to a folder, so that a grid fits a screen.
std::string folder_of(unsigned byte) { return "P" + hex(byte & 0xE0).substr(0, 1); }

// The cells of the first grid of a stream by the hex digits of their name
// (the colour and the 15 characters, as UTF-8); `dos` reads the text of a
// cell as code-page bytes, one a character, else as UTF-8.
std::map<std::string, std::string> grid_cells(const std::string& text, bool dos) {
    std::map<std::string, std::string> cells;
    const size_t start = text.find(GRID_START);
    if (start == std::string::npos) return cells;
    const size_t end = text.find(GRID_END, start);
    size_t at = start + GRID_START.size();
    while (at < end) {
        if (text.compare(at, 2, "\r\n") == 0) {
            at += 2;
            continue;
        }
        const size_t colour_end = text.find('m', at);
        if (text.compare(at, 1, ESC) != 0 || colour_end == std::string::npos || colour_end > end) break;
        const std::string colour = text.substr(at, colour_end + 1 - at);
        at = colour_end + 1;
        std::string name;
        if (dos) {
            name = host_fs::utf8_from_dos(text.substr(at, CELL_TEXT));
            at += CELL_TEXT;
        } else {
            for (size_t chars = 0; chars < CELL_TEXT && at < end; ++chars) {
                const size_t from = at;
                host_fs::next_utf8(text, &at);
                name += text.substr(from, at - from);
            }
        }
        // "B", one character, two hex digits: the hex digits are the key;
        // in a host's alias ("B93~5C") they follow the "B".
        const size_t dot = name.find(".TXT");
        std::string key = dot != std::string::npos && dot >= 6 ? name.substr(dot - 6, 2) : name;
        if (name.size() > 3 && name[3] == '~') key = name.substr(1, 2);
        cells[key] = colour + name;
    }
    return cells;
}

// The bytes whose cells differ, each with why: all by the host's naming
// rules, none FreeDOS's or ours. A DOS name on the host is the host name
// upper-cased, where that is a DOS name in the code page; a FAT entry
// written byte by byte may hold a lower-case letter, which no host name
// gives.
struct row_difference {
    unsigned byte;
    const char* reason;
};
const char* const UPPERED = "a lower-case letter: the host's DOS name for it holds its upper case";
const char* const ALIASED = "a lower-case letter with no upper case in 437: the host lists an alias";
const std::vector<row_difference> HOST_NAMING = {
    {0x81, UPPERED},
    {0x82, UPPERED},
    {0x84, UPPERED},
    {0x86, UPPERED},
    {0x87, UPPERED},
    {0x91, UPPERED},
    {0x94, UPPERED},
    {0xA4, UPPERED},
    {0xE5, UPPERED},
    {0xED, UPPERED},
    {0x83, ALIASED},
    {0x85, ALIASED},
    {0x88, ALIASED},
    {0x89, ALIASED},
    {0x8A, ALIASED},
    {0x8B, ALIASED},
    {0x8C, ALIASED},
    {0x8D, ALIASED},
    {0x93, ALIASED},
    {0x95, ALIASED},
    {0x96, ALIASED},
    {0x97, ALIASED},
    {0x98, ALIASED},
    {0x9F, ALIASED},
    {0xA0, ALIASED},
    {0xA1, ALIASED},
    {0xA2, ALIASED},
    {0xA3, ALIASED},
    {0xE0, ALIASED},
    {0xE3, ALIASED},
    {0xE6, ALIASED},
    {0xE7, ALIASED},
    {0xEB, ALIASED},
    {0xEE, ALIASED},
    // No blank stands in a host's DOS name.
    {0xFF, "the no-break space, a blank: the host lists an alias"},
};

const char* difference_of(const std::vector<row_difference>& differences, const std::string& key) {
    for (const row_difference& d : differences) {
        if (hex(d.byte) == key) return d.reason;
    }
    return nullptr;
}

// The image and the host folder, their four folders of 32 files each.
class CodePageBytes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_fs::use_code_page("437"));
        tree_ = std::make_unique<support::temp_tree>("tova-codepage-" + support::current_test_name() + "-", "",
                                                     support::on_failure::keep);
        work_ = tree_->root();
        disk_ = std::make_unique<fat_image::image>(fat_image::image::hard_disk(work_ / "c.img", 40));
        c_ = work_ / "host" / "c";
        const char* const stamp = "2020-01-02 03:04:06";
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            placeholders_[folder_of(byte)].push_back({"B_" + hex(byte) + ".TXT", ""});
        }
        for (const auto& [folder, files] : placeholders_) {
            disk_->make_dir(folder, stamp);
            disk_->put_files(folder, files, stamp);
            disk_->set_stamp(folder + "/.", stamp);
            disk_->set_stamp(folder + "/..", stamp);
            fs::create_directories(c_ / folder);
        }
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            disk_->edit_entry(folder_of(byte) + "/B_" + hex(byte) + ".TXT",
                              [byte](uint8_t* e) { e[1] = static_cast<uint8_t>(byte); });
            const fs::path file = c_ / folder_of(byte) / host_fs::utf8_from_dos(dos_name(byte));
            support::write_file(file.string(), "");
            dosbox_files::set_stamp(file, stamp);
        }
        for (const auto& [folder, files] : placeholders_) dosbox_files::set_stamp(c_ / folder, stamp);
        dosbox_files::set_stamp(c_, DRIVE_ROOT_STAMP);
    }

    std::vector<std::string> folders() const {
        std::vector<std::string> names;
        for (const auto& [folder, files] : placeholders_) names.push_back(folder);
        return names;
    }

    // Each folder's first screen from the peer (outputs, in folders()'s
    // order) against the host's, cell by cell; a byte in `differences`
    // must differ, every other must agree.
    void compare(const std::vector<std::string>& outputs, const std::vector<row_difference>& differences,
                 const char* peer) {
        size_t same = 0;
        const std::vector<std::string> names = folders();
        ASSERT_EQ(outputs.size(), names.size());
        for (size_t n = 0; n < names.size(); ++n) {
            support::spawn_options options;
            options.argv = {TOVA_PATH};
            options.env = support::environment_with({"TOVA_DRIVES=C=" + c_.string(), "TZ=UTC", "TOVA_CODEPAGE=437"},
                                                    {"COMSPEC=", "TOVA_CURDIRS="});
            options.cwd = (c_ / names[n]).string();
            const support::run_outcome host = support::run_program(options, "q", RUN_MS);
            ASSERT_TRUE(host.status.has_value()) << "tova did not end by itself";
            std::string host_text = host.out;
            drop_home_after_clear(host_text);
            const auto dos_cells = grid_cells(outputs[n], true);
            const auto host_cells = grid_cells(host_text, false);
            EXPECT_EQ(dos_cells.size(), 34u) << peer << " " << names[n];
            EXPECT_EQ(host_cells.size(), 34u) << names[n];
            for (const auto& [key, cell] : dos_cells) {
                const auto found = host_cells.find(key);
                const std::string host_cell = found == host_cells.end() ? "(none)" : found->second;
                if (const char* reason = difference_of(differences, key)) {
                    EXPECT_NE(host_cell, cell)
                        << "byte " << key << " is listed as differing (" << reason << "), but the cells agree";
                } else if (host_cell == cell) {
                    ++same;
                } else {
                    ADD_FAILURE() << names[n] << " byte " << key << ": " << peer << " " << visible(cell) << ", host "
                                  << visible(host_cell);
                }
            }
        }
        std::cout << "[ bytes    ] " << peer << ": " << same << " cells the same (\".\" and \"..\" included), "
                  << differences.size() << " bytes differ, each classed\n";
    }

    std::unique_ptr<support::temp_tree> tree_;
    fs::path work_;
    std::unique_ptr<fat_image::image> disk_;
    fs::path c_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> placeholders_;
};

TEST_F(CodePageBytes, FreeDosListsEveryHighByteOfANameAsTheHostDoes) {
    const std::string skip = freedos::skip_reason();
    if (!skip.empty()) GTEST_SKIP() << skip;
    std::vector<freedos::step> steps;
    for (const std::string& folder : folders()) steps.push_back({{"CD \\" + folder, "A:\\TOVA.COM"}, "q"});
    freedos::boot machine;
    machine.work = work_ / "dos";
    machine.drive_c = disk_->file();
    machine.programs = {TOVA_COM_PATH};
    machine.timeout_ms = RUN_MS;
    const freedos::boot_result dos = freedos::run(machine, steps);
    ASSERT_TRUE(dos.ended) << freedos::describe(dos);
    std::vector<std::string> outputs;
    for (const freedos::step_result& r : dos.steps) {
        ASSERT_TRUE(r.ran) << freedos::describe(dos);
        outputs.push_back(r.output);
    }
    compare(outputs, HOST_NAMING, "FreeDOS");
}

TEST_F(CodePageBytes, DosBoxListsEveryHighByteOfANameAsTheHostDoes) {
    const std::string missing = fat_image::missing_tools();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing << " (tools/deps test installs them)";
    std::vector<std::string> outputs;
    for (const std::string& folder : folders()) {
        fat_image::tova_run r;
        r.drives = {{'c', disk_.get()}};
        r.before = {"cd \\" + folder};
        r.keys = "q";
        const fat_image::tova_result result = fat_image::run_tova(work_ / ("dosbox-" + folder), r, TOVA_COM_PATH, "",
                                                                  RUN_DOSBOX);
        EXPECT_EQ(result.dosbox_status, 0) << "DOSBox did not end by itself";
        outputs.push_back(result.output);
    }
    // DOSBox's image driver lists every byte as FreeDOS does: no
    // difference of its own.
    compare(outputs, HOST_NAMING, "DOSBox");
}

}  // namespace
