// TOVA.COM under DOSBox on FAT12 and FAT16 images that each test builds
// with dosfstools and fills with mtools. What the screen must show is
// worked out from the image's own directory entries; after the run the
// image is read back with mtools and checked with fsck.fat.
//
// Known limits of DOSBox 0.74 that these tests must not take for faults:
// - find first gives an entry's creation stamp, not the one written, which
//   DOS gives: the fixtures keep the two alike;
// - find first gives no volume label on image drives, so no volume line;
// - COPY over an existing file leaks the old clusters (fsck.fat reports
//   "Reclaimed"), and the files it makes get stamp 0 (1980-00-00);
// - a full FAT12 root shows a phantom entry past its last one;
// - a file without an extension comes back from find first as "A.";
// - set attributes (4301h) is accepted on image drives and changes
//   nothing, so the attribute batch is judged by LOG21's record of the
//   calls, not by the image;
// - the free figure of the title is one cluster below what the FAT holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox_files.h"
#include "fat_image.h"
#include "fat_screen.h"

namespace {

namespace fs = std::filesystem;
using dosbox_files::visible;
using fat_image::dir_entry;
using fat_image::image;
using fat_image::tova_result;
using fat_image::tova_run;
using fat_screen::listing_screen;
using fat_screen::listing_order;

const std::string ENTER = "\r";
const std::string ESCAPE = "\x1b";
constexpr int FLOPPY_KIB = 1440;
constexpr int SMALL_FLOPPY_KIB = 720;  // 112 root entries
constexpr int DISK_CYLINDERS = 40;     // about 20 MB, FAT16

class DosBoxFatImage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = fat_image::missing_tools();
        if (!missing.empty()) GTEST_SKIP() << "needs " << missing << " (tools/deps test installs them)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = fs::temp_directory_path() / ("tova-fat-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
    }

    void TearDown() override {
        if (work_.empty()) return;
        if (HasFailure()) {
            std::cerr << "the run is kept in " << work_ << "\n";
        } else {
            fs::remove_all(work_);
        }
    }

    image floppy(const std::string& name, int kib = FLOPPY_KIB) { return image::floppy(work_ / name, kib); }
    image hard_disk(const std::string& name) { return image::hard_disk(work_ / name, DISK_CYLINDERS); }

    tova_result run(const tova_run& r) {
        tova_result result = fat_image::run_tova(work_, r, TOVA_COM_PATH, LOG21_COM_PATH, RUN_DOSBOX);
        EXPECT_EQ(result.dosbox_status, 0) << "DOSBox did not end by itself";
        EXPECT_EQ(result.exit_status, 1) << "TOVA.COM ends through q with status 1";
        return result;
    }

    // The screen with the free figures masked; each figure is checked
    // against the FAT of the default drive's image.
    static std::string screen(const tova_result& r, const image& disk) {
        std::vector<long long> figures;
        const std::string text = fat_screen::mask_free(r.output, &figures);
        for (long long figure : figures) {
            const long long fat_free = static_cast<long long>(disk.free_bytes());
            EXPECT_TRUE(figure == fat_free || figure == fat_free - static_cast<long long>(disk.cluster_bytes()))
                << "free figure " << figure << ", the FAT has " << fat_free;
        }
        return text;
    }

    // fsck.fat finds nothing wrong; with leaks_allowed the clusters that
    // DOSBox's COPY leaks over an existing file are all it may find.
    static void expect_sound(const image& disk, bool leaks_allowed = false) {
        const fat_image::tool_result check = disk.fsck();
        if (check.status == 0) return;
        EXPECT_TRUE(leaks_allowed && check.output.find("Reclaimed") != std::string::npos &&
                    check.output.find("Orphaned") == std::string::npos &&
                    check.output.find("Cluster") == std::string::npos)
            << check.output;
    }

    static bool exists(const image& disk, const std::string& path) {
        dir_entry e;
        return disk.find(path, &e);
    }

    static std::string bytes_of(const image& disk, const std::string& path) {
        const fat_image::tool_result typed = disk.mtype(path);
        EXPECT_EQ(typed.status, 0) << path << ": " << typed.output;
        return typed.output;
    }

    // Where text stands in output after from; fails when it is not there.
    static size_t expect_after(const std::string& output, const std::string& text, size_t from = 0) {
        const size_t at = output.find(text, from);
        EXPECT_NE(at, std::string::npos) << "missing:\n" << visible(text) << "\nin:\n" << visible(output.substr(from));
        return at == std::string::npos ? from : at + text.size();
    }

    fs::path work_;
};

// The lines of LOG21's record that begin with prefix.
[[maybe_unused]] std::vector<std::string> log_lines(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

[[maybe_unused]] std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string repeat(const std::string& keys, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += keys;
    return out;
}

// The first screen, then the cursor over every entry: each cell's colour,
// name and information line come from the image's entries.
void fill_every_kind(const image& disk) {
    disk.put_file("PLAIN.TXT", "", "1980-01-01 00:00:00");
    disk.put_file("RO.TXT", "r", "2107-12-31 23:59:58");
    disk.put_file("HID.TXT", "hidden", "2000-02-29 12:34:56");
    disk.put_file("SYS.COM", std::string(65536, 's'), "1999-12-31 23:59:58");
    disk.put_file("ALL.DAT", "all", "2024-02-29 01:02:04");
    disk.put_file("ARCH.BAT", "a", "1989-03-15 14:05:32");
    disk.put_file("NOEXT", std::string(1000000, 'n'), "2038-01-19 03:14:08");
    disk.put_file("ODD.TXT", "odd", "2001-02-03 04:05:06");
    disk.make_dir("SUB", "2021-03-04 05:06:08");
    disk.make_dir("HIDDIR", "2010-10-10 10:10:10");
    disk.make_dir("SUB.EXT", "1995-06-07 08:09:10");
    disk.set_attributes("PLAIN.TXT", "-a");
    disk.set_attributes("RO.TXT", "+r -a");
    disk.set_attributes("HID.TXT", "+h");
    disk.set_attributes("SYS.COM", "+s");
    disk.set_attributes("ALL.DAT", "+h +r +s");
    disk.set_attributes("ARCH.BAT", "+a");
    disk.set_attributes("HIDDIR", "+h");
    // A time word no host file can have: 31:63:62.
    dir_entry odd;
    ASSERT_TRUE(disk.find("ODD.TXT", &odd));
    disk.set_stamp_words("ODD.TXT", odd.date, 0xFFFF);
}

}  // namespace

class DosBoxFatListing : public DosBoxFatImage {
protected:
    void check(const image& disk) {
        fill_every_kind(disk);
        const std::vector<dir_entry> listed = listing_order(disk.entries(""));
        ASSERT_EQ(listed.size(), 11u);
        tova_run r;
        r.drives = {{'c', &disk}};
        r.keys = repeat("6", listed.size() - 1) + "q";
        const tova_result result = run(r);
        const std::string shown = screen(result, disk);
        size_t at = expect_after(shown, listing_screen(listed, 'C', "", "*.*"));
        for (size_t i = 1; i < listed.size(); ++i) at = expect_after(shown, fat_screen::cursor_cell(listed[i]), at);
        expect_sound(disk);
    }
};

TEST_F(DosBoxFatListing, EveryAttributeAndOddStampOnAFloppy) { check(floppy("a.img")); }
TEST_F(DosBoxFatListing, EveryAttributeAndOddStampOnAPartitionedHardDisk) { check(hard_disk("c.img")); }
