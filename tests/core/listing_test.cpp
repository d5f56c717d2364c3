// The directory scan into the table and the listing order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "listing/entry.h"
#include "listing/order.h"
#include "scripted/scripted_dos.h"

namespace {

// A table of 100 zero-filled records, as start-up allocates it.
struct table_fixture : ::testing::Test {
    file_entry records[TABLE_SLOTS] = {};
    file_entry* table[TABLE_SLOTS];
    void SetUp() override {
        scripted::reset();
        for (int i = 0; i < TABLE_SLOTS; ++i) table[i] = &records[i];
    }
    int16_t scan_files(const std::vector<scripted::file>& files, const char* pattern = "*.*") {
        scripted::current_directory() = files;
        set_find_buffer();
        return read_directory(table, pattern);
    }
    std::vector<std::string> names(int16_t last) {
        std::vector<std::string> out;
        for (int i = 0; i <= last; ++i) out.emplace_back(table[i]->name);
        return out;
    }
    void order(int16_t last) {
        dirs_to_front(table, last);
        sort_dir_part(table, last);
        sort_file_part(table, last);
    }
};

using directory_scan = table_fixture;
using listing_order = table_fixture;

std::vector<scripted::file> numbered_files(int n) {
    std::vector<scripted::file> files;
    for (int i = 0; i < n; ++i) files.push_back({"F" + std::to_string(i) + ".DAT"});
    return files;
}

}  // namespace

TEST_F(directory_scan, display_form_of_names) {
    struct name_case {
        const char* found;
        uint8_t attr;
        uint8_t masked;
        const char* name;
    } cases[] = {
        {"CONFIG.SYS", 0x20, 0x00, "CONFIG  .SYS"}, {"AUTOEXEC.BAT", 0x20, 0x00, "AUTOEXEC.BAT"},
        {"README", 0x21, 0x01, "README      "},     {"IO.SYS", 0x27, 0x07, "IO      .SYS"},
        {"SUB.DIR", 0x10, 0x10, "SUB.DIR     "},    {"..", 0x10, 0x10, "..          "},
        {".", 0x10, 0x10, ".           "},          {"SUB.DIR", 0x12, 0x12, "SUB     .DIR"},
        {"A.B", 0x00, 0x00, "A       .B  "},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(scan_files({{c.found, c.attr, 0x1234, 0x5678, 4321}}), 0) << c.found;
        EXPECT_STREQ(table[0]->name, c.name) << c.found;
        EXPECT_EQ(table[0]->attr, c.masked) << c.found;
        EXPECT_EQ(table[0]->time, 0x1234);
        EXPECT_EQ(table[0]->date, 0x5678);
        EXPECT_EQ(table[0]->size, 4321u);
    }
}

TEST_F(directory_scan, nothing_matching_gives_minus_one_and_no_label) {
    scripted::current_directory() = {{"DATA.", 0x08}, {"A.TXT"}};
    set_find_buffer();
    EXPECT_EQ(read_directory(table, "C:\\MISSING\\*.*"), -1);
    EXPECT_STREQ(volume_label, "");
    EXPECT_EQ(scan_files({{"A.TXT"}}, "*.C"), -1);
}

// A folder that cannot be read is kept apart from one that holds nothing
// to list: the scan notes why, and a later scan that reads clears it.
TEST_F(directory_scan, a_folder_that_cannot_be_read_is_noted_with_why) {
    const std::vector<scripted::file> files = {{"A.TXT"}};
    for (int quiet : {DOS_FILE_NOT_FOUND, DOS_PATH_NOT_FOUND, DOS_NO_MORE_FILES}) {
        scripted::state().find_error = quiet;
        EXPECT_EQ(scan_files(files), -1);
        EXPECT_EQ(listing_failure, 0) << quiet;
    }
    for (int loud : {DOS_TOO_MANY_OPEN_FILES, DOS_INSUFFICIENT_MEMORY, DOS_GENERAL_FAILURE}) {
        scripted::state().find_error = loud;
        EXPECT_EQ(scan_files(files), -1);
        EXPECT_EQ(listing_failure, loud);
    }
    scripted::state().find_error = 0;
    EXPECT_EQ(scan_files(files), 0);
    EXPECT_EQ(listing_failure, 0);
}

TEST_F(directory_scan, volume_label_takes_no_record) {
    EXPECT_EQ(scan_files({{"DATA", 0x08}}), -1);
    EXPECT_STREQ(volume_label, "DATA");
    // A label over eight characters comes with a dot behind the eighth.
    EXPECT_EQ(scan_files({{"BACKUPDI.SK1", 0x08}, {"A.TXT"}}), 0);
    EXPECT_STREQ(volume_label, "BACKUPDISK1");
    EXPECT_STREQ(table[0]->name, "A       .TXT");
    // A later label replaces an earlier one; a new scan starts empty.
    EXPECT_EQ(scan_files({{"ONE", 0x08}, {"TWO", 0x08}}), -1);
    EXPECT_STREQ(volume_label, "TWO");
    EXPECT_EQ(scan_files({{"A.TXT"}}), 0);
    EXPECT_STREQ(volume_label, "");
}

TEST_F(directory_scan, at_most_99_entries_in_directory_order) {
    EXPECT_EQ(scan_files(numbered_files(99)), 98);
    EXPECT_STREQ(table[98]->name, "F98     .DAT");
    records[99].name[0] = '#';
    EXPECT_EQ(scan_files(numbered_files(150)), 98);
    EXPECT_STREQ(table[0]->name, "F0      .DAT");
    EXPECT_STREQ(table[98]->name, "F98     .DAT");
    EXPECT_EQ(records[99].name[0], '#') << "slot 99 is never filled";
    // The label does not count against the 99.
    auto files = numbered_files(99);
    files.insert(files.begin() + 5, scripted::file{"LABEL", 0x08});
    EXPECT_EQ(scan_files(files), 98);
    EXPECT_STREQ(volume_label, "LABEL");
}

// The scan goes on past the 99th entry only to count the rest, so that the
// screen can say the listing is cut; labels are no entries.
TEST_F(directory_scan, counts_every_entry_matched_past_the_99_listed) {
    const struct {
        int files;
        uint32_t counted;
    } cases[] = {{0, 0}, {1, 1}, {99, 99}, {100, 100}, {5001, 5001}};
    for (const auto& c : cases) {
        auto files = numbered_files(c.files);
        files.push_back(scripted::file{"LATE", 0x08});
        files.insert(files.begin(), scripted::file{"EARLY", 0x08});
        scan_files(files);
        EXPECT_EQ(matched_count, c.counted) << c.files;
        EXPECT_STREQ(volume_label, c.files < 99 ? "LATE" : "EARLY") << c.files;
    }
    EXPECT_EQ(scan_files(numbered_files(5001)), 98);
    EXPECT_STREQ(table[98]->name, "F98     .DAT");
    EXPECT_EQ(scan_files(numbered_files(3), "*.C"), -1);
    EXPECT_EQ(matched_count, 0u);
}

TEST_F(directory_scan, every_scan_clears_marks_and_keeps_the_zero_behind_names) {
    scan_files(numbered_files(3));
    for (int i = 0; i < 3; ++i) table[i]->mark = MARK_SELECTED;
    EXPECT_EQ(scan_files(numbered_files(3)), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i]->mark, 0) << i;
        EXPECT_EQ(table[i]->name[NAME_WIDTH], 0) << i;
    }
}

TEST_F(directory_scan, large_sizes_are_carried_whole) {
    ASSERT_EQ(scan_files({{"BIG.IMG", 0x20, 0, 0x21, 5ull * 1024 * 1024 * 1024}}), 0);
    EXPECT_EQ(table[0]->size, 5ull * 1024 * 1024 * 1024);
}

TEST_F(listing_order, directories_first_then_files_each_by_name) {
    int16_t last = scan_files(
        {{"ZED.TXT"}, {"SUB", 0x10}, {"ABC"}, {".", 0x10}, {"..", 0x10}, {"-X", 0x10}, {"ABC.C"}});
    order(last);
    EXPECT_EQ(names(last), (std::vector<std::string>{"-X          ", ".           ", "..          ", "SUB         ",
                                                     "ABC         ", "ABC     .C  ", "ZED     .TXT"}));
}

TEST_F(listing_order, dirs_to_front_moves_files_behind_in_exchange_order) {
    int16_t last = scan_files({{"A"}, {"B"}, {"C", 0x10}});
    dirs_to_front(table, last);
    EXPECT_EQ(names(last), (std::vector<std::string>{"C           ", "B           ", "A           "}));
}

TEST_F(listing_order, small_and_one_sided_listings) {
    order(-1);  // nothing to do, nothing touched
    int16_t last = scan_files({{"FILE"}, {"DIR", 0x10}});
    order(last);
    EXPECT_EQ(names(last), (std::vector<std::string>{"DIR         ", "FILE        "}));
    last = scan_files({{"C"}, {"A"}, {"B"}});
    order(last);
    EXPECT_EQ(names(last), (std::vector<std::string>{"A           ", "B           ", "C           "}));
    last = scan_files({{"Y", 0x10}, {"X", 0x10}});
    order(last);
    EXPECT_EQ(names(last), (std::vector<std::string>{"X           ", "Y           "}));
}

TEST_F(listing_order, hidden_directory_sorts_among_directories_in_file_form) {
    int16_t last = scan_files({{"FILE.TXT"}, {"ZZ.DIR", 0x10}, {"SUB.DIR", 0x12}, {"AAA", 0x10}});
    order(last);
    EXPECT_EQ(names(last), (std::vector<std::string>{"AAA         ", "SUB     .DIR", "ZZ.DIR      ", "FILE    .TXT"}));
}

TEST_F(listing_order, high_characters_sort_last_and_marks_stay_with_records) {
    int16_t last = scan_files({{"\x82X"}, {"B"}, {"A"}});
    table[0]->mark = MARK_SELECTED;
    order(last);
    EXPECT_EQ(names(last), (std::vector<std::string>{"A           ", "B           ", "\x82X          "}));
    EXPECT_EQ(table[0]->mark, MARK_SELECTED) << "the mark stays with its record";
    EXPECT_EQ(table[2]->mark, 0);
}

TEST_F(listing_order, sort_range_keeps_fields_together) {
    int16_t last = scan_files({{"B", 0x01, 11, 22, 33}, {"A", 0x04, 44, 55, 66}});
    order(last);
    EXPECT_STREQ(table[0]->name, "A           ");
    EXPECT_EQ(table[0]->attr, 0x04);
    EXPECT_EQ(table[0]->time, 44);
    EXPECT_EQ(table[0]->date, 55);
    EXPECT_EQ(table[0]->size, 66u);
    EXPECT_EQ(table[1]->attr, 0x01);
    EXPECT_EQ(table[1]->size, 33u);
}
