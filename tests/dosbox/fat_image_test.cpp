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
#include "fat_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dos_vocabulary/dos_types.h"
#include "fat_screen.h"
#include "support/temp_tree.h"
#include "support/visible.h"

namespace {

namespace fs = std::filesystem;
using fat_image::dir_entry;
using fat_image::image;
using fat_image::tova_result;
using fat_image::tova_run;
using fat_screen::listing_order;
using fat_screen::listing_screen;
using support::visible;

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
        tree_ = std::make_unique<support::temp_tree>("tova-fat-" + support::current_test_name() + "-", "",
                                                     support::on_failure::keep);
        work_ = tree_->root();
    }

    image floppy(const std::string& name, int kib = FLOPPY_KIB) { return image::floppy(work_ / name, kib); }
    image hard_disk(const std::string& name) { return image::hard_disk(work_ / name, DISK_CYLINDERS); }

    // Runs TOVA.COM; the free space of the image on C: is taken first,
    // for the first title line.
    tova_result run(const tova_run& r) {
        for (const auto& [drive, disk] : r.drives) {
            if (drive == 'c') free_before_ = static_cast<long long>(disk->free_bytes());
        }
        tova_result result = fat_image::run_tova(work_, r, TOVA_COM_PATH, LOG21_COM_PATH, RUN_DOSBOX);
        EXPECT_EQ(result.dosbox_status, 0) << "DOSBox did not end by itself";
        EXPECT_EQ(result.exit_status, 1) << "TOVA.COM ends through q with status 1";
        return result;
    }

    // The screen with the free figures masked; the first is checked
    // against the FAT of the image on C: as it was before the run.
    std::string screen(const tova_result& r, const image& disk) const {
        std::vector<long long> figures;
        const std::string text = fat_screen::mask_free(r.output, &figures);
        EXPECT_FALSE(figures.empty()) << "no title line";
        if (!figures.empty()) {
            const long long cluster = static_cast<long long>(disk.cluster_bytes());
            EXPECT_TRUE(figures[0] == free_before_ || figures[0] == free_before_ - cluster)
                << "free figure " << figures[0] << ", the FAT has " << free_before_;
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

    std::unique_ptr<support::temp_tree> tree_;
    fs::path work_;
    long long free_before_ = 0;
};

// The lines of LOG21's record that begin with prefix.
std::vector<std::string> log_lines(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

std::string hex4(unsigned value) {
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
    disk.set_attributes("PLAIN.TXT", {"-a"});
    disk.set_attributes("RO.TXT", {"+r", "-a"});
    disk.set_attributes("HID.TXT", {"+h"});
    disk.set_attributes("SYS.COM", {"+s"});
    disk.set_attributes("ALL.DAT", {"+h", "+r", "+s"});
    disk.set_attributes("ARCH.BAT", {"+a"});
    disk.set_attributes("HIDDIR", {"+h"});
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

namespace {

std::string numbered(const char* prefix, int n, const char* ext) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%03d%s", prefix, n, ext);
    return text;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(DosBoxFatImage, MoreThan99EntriesListTheFirst99InDirectoryOrder) {
    const image disk = hard_disk("c.img");
    // Directory order differs from name order, so that the cut shows.
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 120; ++i) {
        const int n = (i * 37) % 120;
        files.emplace_back(numbered("F", n, ".TXT"), std::to_string(n));
    }
    disk.put_files("", files, "2020-01-02 03:04:06");
    const std::vector<dir_entry> entries = disk.entries("");
    ASSERT_EQ(entries.size(), 120u);
    const std::vector<dir_entry> listed = listing_order(entries);
    ASSERT_EQ(listed.size(), 99u);

    tova_run r;
    r.drives = {{'c', &disk}};
    r.keys = "q";
    const std::string shown = screen(run(r), disk);
    // The rest is counted: 99 of the 120.
    expect_after(shown, listing_screen(listed, 'C', "", "*.*", entries.size()));
    for (size_t i = 99; i < entries.size(); ++i) {
        EXPECT_EQ(shown.find(fat_screen::display_form(entries[i])), std::string::npos) << entries[i].name;
    }
    expect_sound(disk);
}

TEST_F(DosBoxFatImage, AFullFat12RootListsItsFirst99AndFindsItsLastEntry) {
    const image disk = floppy("a.img", SMALL_FLOPPY_KIB);
    const int capacity = disk.root_capacity();
    ASSERT_EQ(capacity, 112);
    std::vector<std::pair<std::string, std::string>> files;
    for (int n = 0; n < capacity - 1; ++n) files.emplace_back(numbered("R", n, ".TXT"), "r");
    files.emplace_back("ZLAST.DAT", "last");
    disk.put_files("", files, "2020-01-02 03:04:06");
    const std::vector<dir_entry> entries = disk.entries("");
    ASSERT_EQ(entries.size(), static_cast<size_t>(capacity));

    tova_run r;
    r.drives = {{'c', &disk}};
    r.keys = "w*.DAT" + ENTER + "q";
    const std::string shown = screen(run(r), disk);
    // The count is what DOS's find-next loop gives: DOSBox's phantom entry
    // past the full root's end is one more.
    size_t at = expect_after(shown, listing_screen(listing_order(entries), 'C', "", "*.*", entries.size() + 1));
    // DOSBox shows a phantom entry past a full root's end; the grid must
    // begin with the last real entry, the only one that matches.
    std::vector<dir_entry> last = {entries.back()};
    at = expect_after(shown, fat_screen::grid(last), at);
    expect_after(shown, fat_screen::title('C', "", "*.DAT") + fat_screen::cursor_cell(entries.back()), at);
    expect_sound(disk);
}

TEST_F(DosBoxFatImage, CopyBatchCopiesTheSelectionIntoAFolder) {
    const image disk = floppy("a.img");
    disk.put_file("A.TXT", "alpha\r\n", "2020-01-02 03:04:06");
    disk.put_file("B.TXT", std::string(3000, 'b'), "2020-01-02 03:04:06");
    disk.make_dir("SUB", "2020-01-02 03:04:06");
    tova_run r;
    r.drives = {{'c', &disk}};
    // SUB, A.TXT, B.TXT: select both files.
    r.keys = "6" + ENTER + ENTER + "cSUB" + ENTER + "yy" + ENTER + "q";
    const std::string shown = screen(run(r), disk);
    size_t at = expect_after(shown, "copy   A.TXT  SUB\r\n");
    expect_after(shown, "copy   B.TXT  SUB\r\n", at);
    EXPECT_EQ(bytes_of(disk, "SUB/A.TXT"), "alpha\r\n");
    EXPECT_EQ(bytes_of(disk, "SUB/B.TXT"), std::string(3000, 'b'));
    EXPECT_EQ(bytes_of(disk, "A.TXT"), "alpha\r\n");
    const fat_image::tool_result listing = disk.mdir("SUB");
    EXPECT_NE(listing.output.find("B        TXT      3000"), std::string::npos) << listing.output;
    expect_sound(disk);
}

TEST_F(DosBoxFatImage, DeleteBatchSkipsEscapeAndStopsAskingAfterG) {
    const image disk = floppy("a.img");
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) disk.put_file(name, name, "2020-01-02 03:04:06");
    tova_run r;
    r.drives = {{'c', &disk}};
    r.log_int21 = true;
    r.keys = repeat(ENTER, 4) + "d" + ENTER + ESCAPE + "yg" + ENTER + "q";
    const tova_result result = run(r);
    const std::string shown = screen(result, disk);
    EXPECT_EQ(count_of(shown, "Execute Above Command. ok?"), 3u);
    EXPECT_TRUE(exists(disk, "A.TXT"));
    for (const char* name : {"B.TXT", "C.TXT", "D.TXT"}) EXPECT_FALSE(exists(disk, name)) << name;
    // The interpreter ran once for each deleted file, with its line.
    std::vector<std::string> execs;
    for (const std::string& line : log_lines(result.log, "4B00 ")) {
        if (line.find("del ") != std::string::npos) execs.push_back(line.substr(line.find('|') + 1));
    }
    EXPECT_EQ(execs, (std::vector<std::string>{" /c del    B.TXT ", " /c del    C.TXT ", " /c del    D.TXT "}))
        << result.log;
    expect_sound(disk);
}

TEST_F(DosBoxFatImage, TypeBatchShowsTheFileUpToCtrlZ) {
    const image disk = floppy("a.img");
    disk.put_file("A.TXT", "first line\r\nsecond\x1aNOT SHOWN", "2020-01-02 03:04:06");
    tova_run r;
    r.drives = {{'c', &disk}};
    r.keys = ENTER + "t" + ENTER + "y" + ENTER + "q";
    const std::string shown = screen(run(r), disk);
    const size_t at = expect_after(shown, "type   A.TXT  \r\n");
    expect_after(shown, "first line\r\nsecond", at);
    EXPECT_EQ(shown.find("NOT SHOWN"), std::string::npos);
    expect_sound(disk);
}

TEST_F(DosBoxFatImage, UpdateBatchCopiesWhereTheTargetIsMissingOrOlder) {
    const image disk = floppy("a.img");
    disk.put_file("A.TXT", "new a", "2020-01-02 03:04:06");
    disk.put_file("B.TXT", "new b", "2021-05-06 07:08:10");
    disk.put_file("C.TXT", "old c", "2019-01-01 00:00:00");
    disk.make_dir("SUB", "2020-01-02 03:04:06");
    disk.put_file("SUB/B.TXT", "old b", "2021-05-06 07:08:08");
    disk.put_file("SUB/C.TXT", "new c", "2022-01-01 00:00:00");
    tova_run r;
    r.drives = {{'c', &disk}};
    r.log_int21 = true;
    r.keys = "6" + repeat(ENTER, 3) + "uSUB" + ENTER + "g" + ENTER + "q";
    const tova_result result = run(r);
    const std::string shown = screen(result, disk);
    size_t at = expect_after(shown, "File NOT exist in the TARGET PATH");
    at = expect_after(shown, "and it is OLDer", at);
    expect_after(shown, "but it is NEWer", at);
    EXPECT_EQ(bytes_of(disk, "SUB/A.TXT"), "new a");
    EXPECT_EQ(bytes_of(disk, "SUB/B.TXT"), "new b");
    EXPECT_EQ(bytes_of(disk, "SUB/C.TXT"), "new c");
    // Each file is looked up where it is and in the target.
    std::vector<std::string> lookups;
    for (const std::string& line : log_lines(result.log, "4E00 ")) {
        if (line.find("*.*") == std::string::npos) lookups.push_back(line);
    }
    EXPECT_EQ(lookups, (std::vector<std::string>{"4E00 001E A.TXT", "4E00 001E SUB\\A.TXT", "4E00 001E B.TXT",
                                                 "4E00 001E SUB\\B.TXT", "4E00 001E C.TXT", "4E00 001E SUB\\C.TXT"}))
        << result.log;
    // DOSBox's COPY over SUB\B.TXT leaks the clusters it replaced.
    expect_sound(disk, true);
}

TEST_F(DosBoxFatImage, DotKeyTakesACommandWordOrRunsAOneOffLine) {
    const image disk = floppy("a.img");
    disk.put_file("A.TXT", "a", "2020-01-02 03:04:06");
    disk.put_file("KEEP.DAT", "keep", "2020-01-02 03:04:06");
    tova_run r;
    r.drives = {{'c', &disk}};
    // The word "del" on the selection, then ".dir" once.
    r.keys = ENTER + ".del" + ENTER + ENTER + "y" + ENTER + "..dir" + ENTER + ENTER + "q";
    const std::string shown = screen(run(r), disk);
    size_t at = expect_after(shown, "del  A.TXT  \r\n");
    at = expect_after(shown, "dir\r\n", at);
    expect_after(shown, "KEEP     DAT", at);
    EXPECT_FALSE(exists(disk, "A.TXT"));
    EXPECT_EQ(bytes_of(disk, "KEEP.DAT"), "keep");
    expect_sound(disk);
}

TEST_F(DosBoxFatImage, DriveChangeListsTheOtherImage) {
    const image disk = hard_disk("c.img");
    const image other = floppy("a.img");
    disk.put_file("ON_C.TXT", "c", "2020-01-02 03:04:06");
    other.put_file("ON_A.TXT", "a", "2001-02-03 04:05:06");
    other.make_dir("DIR_A", "2002-03-04 05:06:08");
    tova_run r;
    r.drives = {{'c', &disk}, {'a', &other}};
    r.log_int21 = true;
    r.keys = "0a0cq";
    const tova_result result = run(r);
    const std::string shown = fat_screen::mask_free(result.output, nullptr);
    const std::string on_c = listing_screen(listing_order(disk.entries("")), 'C', "", "*.*");
    size_t at = expect_after(shown, on_c);
    at = expect_after(shown, listing_screen(listing_order(other.entries("")), 'A', "", "*.*"), at);
    expect_after(shown, on_c, at);
    EXPECT_EQ(log_lines(result.log, "0E00 "), (std::vector<std::string>{"0E00 00", "0E00 02"})) << result.log;
    expect_sound(disk);
    expect_sound(other);
}

// A pattern with a folder part lists that folder; the batch must act on the
// listed file there, not on one of the same name in the current folder.
TEST_F(DosBoxFatImage, PatternWithAFolderPartActsOnTheListedFile) {
    const image disk = floppy("a.img");
    disk.put_file("X.TXT", "parent", "2020-01-02 03:04:06");
    disk.make_dir("SUB", "2020-01-02 03:04:06");
    disk.put_file("SUB/X.TXT", "child", "2020-01-02 03:04:06");
    tova_run r;
    r.drives = {{'c', &disk}};
    r.before = {"cd SUB"};
    r.keys = "w..\\*.TXT" + ENTER + ENTER + "d" + ENTER + "y" + ENTER + "q";
    std::vector<dir_entry> listed;
    for (const dir_entry& e : listing_order(disk.entries(""))) {
        if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".TXT") listed.push_back(e);
    }
    const std::string shown = screen(run(r), disk);
    ASSERT_EQ(listed.size(), 1u);
    const size_t at = expect_after(shown, listing_screen(listed, 'C', "SUB", "..\\*.TXT"));
    expect_after(shown, "del    ..\\X.TXT  \r\n", at);
    EXPECT_FALSE(exists(disk, "X.TXT"));
    EXPECT_EQ(bytes_of(disk, "SUB/X.TXT"), "child");
    expect_sound(disk);
}

// FAT allows a blank inside a short name; no command line can name such a
// file, and dropping the blank names another. Batches leave it out, and
// Enter on such a directory stays where it is.
TEST_F(DosBoxFatImage, ANameWithABlankInsideIsLeftOutAndHitsNoOtherFile) {
    const image disk = floppy("a.img");
    disk.put_file("AXB.TXT", "blank", "2020-01-02 03:04:06");
    disk.put_file("AB.TXT", "other", "2020-01-02 03:04:06");
    disk.make_dir("A", "2020-01-02 03:04:06");
    disk.make_dir("AXD", "2020-01-02 03:04:06");
    disk.make_dir("AD", "2020-01-02 03:04:06");
    disk.edit_entry("AXB.TXT", [](uint8_t* e) { e[1] = ' '; });
    disk.edit_entry("AXD", [](uint8_t* e) { e[1] = ' '; });
    ASSERT_TRUE(exists(disk, "A B.TXT"));
    ASSERT_TRUE(exists(disk, "A D"));
    const std::vector<dir_entry> listed = listing_order(disk.entries(""));
    ASSERT_EQ(fat_screen::display_form(listed[1]), "A D         ");
    ASSERT_EQ(fat_screen::display_form(listed[3]), "A B     .TXT");

    tova_run r;
    r.drives = {{'c', &disk}};
    r.log_int21 = true;
    // Enter on "A D"; then "A B.TXT" through a delete and an attribute batch.
    r.keys = "6" + ENTER + "66" + ENTER + "d" + ENTER + ENTER + "666" + ENTER + "a11" + ENTER + "q";
    const tova_result result = run(r);
    const std::string shown = screen(result, disk);
    const std::string failure = "\x1b[0;31mcommand incomplete......";
    size_t at = expect_after(shown, failure);
    at = expect_after(shown, "Selected file=  \x1b[0;37mA B     .TXT|   ", at);
    at = expect_after(shown, failure, at);
    at = expect_after(shown, "Selected file=  \x1b[0;37mA B     .TXT|   ", at);
    expect_after(shown, failure, at);
    EXPECT_EQ(count_of(shown, "Execute Above Command"), 0u);
    EXPECT_EQ(count_of(shown, listing_screen(listed, 'C', "", "*.*")), 3u) << "Enter on A D must not list anew";
    // mtools cannot name it; the entry itself must be as it was.
    dir_entry blank;
    ASSERT_TRUE(disk.find("A B.TXT", &blank));
    EXPECT_EQ(blank.size, 5u);
    EXPECT_EQ(bytes_of(disk, "AB.TXT"), "other");
    EXPECT_TRUE(log_lines(result.log, "3B00 ").empty()) << result.log;
    EXPECT_TRUE(log_lines(result.log, "43").empty()) << result.log;
    for (const std::string& line : log_lines(result.log, "4B00 ")) {
        EXPECT_EQ(line.find("del"), std::string::npos) << line;
    }
    expect_sound(disk);
}

// A crafted disk whose short names hold escape sequences, a bell, CR LF and
// DEL: the screen shows each such byte as '?', so nothing is cleared,
// moved, rung or (under ANSI.SYS) reassigned; batches leave those entries
// out and still act on the plain file.
TEST_F(DosBoxFatImage, ControlBytesInNamesAreShownAsSubstitutesAndLeftOutOfBatches) {
    const image disk = floppy("a.img");
    const std::vector<std::string> crafted = {"\x1b[2J    ", "\x1b[5A    ", "BELL\x07   ",
                                              "CR\r\nLF  ",  "\x1b[65;66p", "DEL\x7f    "};
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t i = 0; i < crafted.size(); ++i) files.push_back({"F" + std::to_string(i) + ".TXT", "crafted"});
    files.push_back({"OK.TXT", "plain"});
    disk.put_files("", files, "2020-01-02 03:04:06");
    for (size_t i = 0; i < crafted.size(); ++i) {
        disk.edit_entry(files[i].first, [&](uint8_t* e) { std::memcpy(e, crafted[i].data(), 8); });
    }
    std::vector<dir_entry> listed = listing_order(disk.entries(""));
    ASSERT_EQ(listed.size(), crafted.size() + 1);
    // What the screen must show: the same listing with every control byte a '?'.
    for (dir_entry& e : listed) {
        for (char& c : e.name) {
            if (static_cast<unsigned char>(c) < 32 || c == '\x7f') c = '?';
        }
    }

    tova_run r;
    r.drives = {{'c', &disk}};
    r.log_int21 = true;
    // Every entry selected, then a delete batch: one question, for OK.TXT.
    r.keys = repeat(ENTER, listed.size()) + "d" + ENTER + "y" + ENTER + "q";
    const tova_result result = run(r);
    const std::string shown = screen(result, disk);
    EXPECT_GE(count_of(shown, listing_screen(listed, 'C', "", "*.*")), 1u) << visible(shown);
    for (const std::string& raw : crafted) {
        EXPECT_EQ(shown.find(raw + ".TXT"), std::string::npos) << visible(raw) << " reached the console";
        EXPECT_EQ(shown.find(raw.substr(0, raw.find_last_not_of(' ') + 1) + ".TXT"), std::string::npos)
            << visible(raw) << " reached the console";
    }
    EXPECT_EQ(shown.find('\a'), std::string::npos);
    EXPECT_EQ(shown.find('\x7f'), std::string::npos);
    EXPECT_EQ(count_of(shown, "\x1b[0;31mcommand incomplete......"), crafted.size());
    EXPECT_EQ(count_of(shown, "Execute Above Command"), 1u);
    EXPECT_FALSE(exists(disk, "OK.TXT"));
    EXPECT_EQ(disk.entries("").size(), crafted.size()) << "every crafted entry is still there";
    std::vector<std::string> execs;
    for (const std::string& line : log_lines(result.log, "4B00 ")) {
        if (line.find("del ") != std::string::npos) execs.push_back(line.substr(line.find('|') + 1));
    }
    EXPECT_EQ(execs, std::vector<std::string>{" /c del    OK.TXT "}) << result.log;
    // fsck.fat takes the crafted names for faults and would rename them,
    // so this image is not checked with it.
}

// DOSBox lets CD go deeper than DOS's 63 characters; what 47h answers
// must stay within the 64 bytes the program gives it.
class DosBoxFatDeepDirectory : public DosBoxFatImage {
protected:
    void SetUp() override {
        DosBoxFatImage::SetUp();
        if (IsSkipped()) return;
        disk_ = std::make_unique<image>(floppy("a.img"));
        std::string dos_path;
        for (int level = 1; level <= 8; ++level) {
            dos_path += (level > 1 ? "\\" : "") + numbered("LEVEL", level, "");
            disk_->make_dir(dos_path, "2020-01-02 03:04:06");
        }
        disk_->put_file(dos_path + "\\DEEP.TXT", "deep", "2020-01-02 03:04:06");
        path_ = dos_path;
        ASSERT_EQ(path_.size(), 71u);
    }

    std::unique_ptr<image> disk_;
    std::string path_;
};

TEST_F(DosBoxFatDeepDirectory, TheCurrentDirectoryIsCutToItsBuffer) {
    tova_run r;
    r.drives = {{'c', disk_.get()}};
    r.program = PROBE_COM_PATH;
    r.args = {"cwd"};
    r.before = {"cd " + path_};
    const tova_result result = fat_image::run_tova(work_, r, TOVA_COM_PATH, LOG21_COM_PATH, RUN_DOSBOX);
    EXPECT_EQ(result.output, "dir \\" + path_.substr(0, 63) + "\r\nlength 63\r\nguard kept\r\nexit 3");
}

TEST_F(DosBoxFatDeepDirectory, TheTitleShowsTheCutForm) {
    tova_run r;
    r.drives = {{'c', disk_.get()}};
    r.before = {"cd " + path_};
    r.keys = "q";
    const std::string shown = screen(run(r), *disk_);
    // The 63 characters DOS can give (up to LEVEL007\), shortened in the
    // middle so that the title keeps left of the information line: the
    // last folder whole behind "...\\".
    expect_after(shown, "\x1b[4;37mC:\\...\\LEVEL007\\>*.*\x1b[0;37m");
    expect_after(shown, fat_screen::grid(listing_order(disk_->entries(path_))));
    expect_sound(*disk_);
}

// The attribute batch as the calls it makes: DOSBox accepts 4301h on an
// image and changes nothing, so LOG21 records them.
TEST_F(DosBoxFatImage, AttributeBatchSetsTheAskedBitsOnTheConfirmedFilesOnly) {
    const image disk = floppy("a.img");
    disk.put_file("A.TXT", "a", "2020-01-02 03:04:06");
    disk.put_file("B.TXT", "b", "2020-01-02 03:04:06");
    disk.put_file("C.TXT", "c", "2020-01-02 03:04:06");
    disk.set_attributes("A.TXT", {"+a"});
    disk.set_attributes("B.TXT", {"+r", "+a"});
    disk.set_attributes("C.TXT", {"+h", "+s", "-a"});
    dir_entry a;
    dir_entry c;
    ASSERT_TRUE(disk.find("A.TXT", &a));
    ASSERT_TRUE(disk.find("C.TXT", &c));
    tova_run r;
    r.drives = {{'c', &disk}};
    r.log_int21 = true;
    // Hidden 1, read-only 0; yes to A.TXT, Esc to B.TXT, yes to C.TXT.
    r.keys = repeat(ENTER, 3) + "a10" + "y" + ESCAPE + "y" + ENTER + "q";
    const tova_result result = run(r);
    EXPECT_EQ(log_lines(result.log, "43"),
              (std::vector<std::string>{"4300 A.TXT", "4301 " + hex4(ATTR_HIDDEN | (a.attr & 0xFC)) + " A.TXT",
                                        "4300 C.TXT", "4301 " + hex4(ATTR_HIDDEN | (c.attr & 0xFC)) + " C.TXT"}))
        << result.log;
    expect_sound(disk);
}
