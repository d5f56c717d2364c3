// The host's own name of the entry under the cursor on the status line:
// shown while the information line is on, erased on an entry without one,
// switched with the information line.
#include <string>
#include <vector>

#include "browser_fixture.h"

using namespace browser_test;

namespace {

// What the status line gets for a host name, and for its erasure.
std::string shown_host_name(const std::string& name) { return SAVE + STATUS_LINE + sgr(7, 0) + name + RESTORE; }
std::string host_name_erased() { return SAVE + STATUS_LINE + RESTORE; }
const std::string STATUS_LINE_AT = ESC + "[H" + ESC + "[22B";

class host_name_line : public browser_fixture {
public:
    void SetUp() override {
        browser_fixture::SetUp();
        add("INVOI~BO.CSV", 0);
        add("README  .TXT", 0);
        add("X~7L    .TXT", 0);
        add("PHOTOS~1    ", ATTR_DIRECTORY);
        scripted::state().host_names["INVOI~BO.CSV"] = "invoice-2026-11.csv";
        scripted::state().host_names["X~7L.TXT"] = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt";
        scripted::state().host_names["PHOTOS~1"] = "Photos of 2026";
    }
};

TEST_F(host_name_line, an_alias_shows_its_host_name_and_a_natural_name_erases_it) {
    const std::string out = press(
        "6"
        "6"
        "q");
    const std::string expected = cursor_on(0) + shown_host_name("invoice-2026-11.csv") + step(0, 1, RIGHT) +
                                 host_name_erased() + step(1, 2, RIGHT) +
                                 shown_host_name("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt");
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
}

// Only a host name shown is erased: between natural names, and over
// another writer's text, the status line is left alone.
TEST_F(host_name_line, a_natural_name_erases_only_a_host_name_shown) {
    add("NOTES   .TXT", 0);
    const std::string out = press(
        "666"
        "@"
        "6"
        "q");
    const std::string about = SAVE + STATUS_LINE + sgr(7, 7) + "\aTOVA ver 0.5 programed by @zeko(^_^;)(tova)" +
                              RESTORE;
    const std::string expected = cursor_on(0) + shown_host_name("invoice-2026-11.csv") + step(0, 1, RIGHT) +
                                 host_name_erased() + step(1, 2, RIGHT) +
                                 shown_host_name("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt") + step(2, 3, RIGHT) +
                                 shown_host_name("Photos of 2026") + about + step(3, 4, RIGHT);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
}

TEST_F(host_name_line, a_directory_alias_is_asked_for_by_its_name_without_blanks) {
    const std::string out = press(
        "666"
        "q");
    EXPECT_NE(out.find(shown_host_name("Photos of 2026")), std::string::npos) << scripted::visible(out);
    ASSERT_FALSE(scripted::state().host_name_calls.empty());
    EXPECT_EQ(scripted::state().host_name_calls.back(), "PHOTOS~1");
}

TEST_F(host_name_line, the_listing_patterns_folder_goes_in_front_of_the_name) {
    std::strcpy(pattern_buf, "B:SUB\\*.*");
    scripted::state().host_names["B:SUB\\INVOI~BO.CSV"] = "in a sub folder.csv";
    const std::string out = press("q");
    EXPECT_SAME_BYTES(cursor_on(0) + shown_host_name("in a sub folder.csv") + quit_bytes(), out);
}

// With the information line off, nothing is asked of the machine and the
// status line is left alone.
TEST_F(host_name_line, p_switches_the_host_name_with_the_information_line) {
    const std::string out = press(
        "p"
        "66"
        "p"
        "q");
    const std::string expected = cursor_on(0) + shown_host_name("invoice-2026-11.csv") + info_switch_bytes() +
                                 host_name_erased() + cell(0, CELL_CURSOR, false, false) +
                                 cell(0, CELL_PLAIN, false, false) + RIGHT + cell(1, CELL_CURSOR, false, false) +
                                 cell(1, CELL_PLAIN, false, false) + RIGHT + cell(2, CELL_CURSOR, false, false) +
                                 info_switch_bytes() + cursor_on(2) +
                                 shown_host_name("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt");
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    EXPECT_EQ(scripted::state().host_name_calls, (std::vector<std::string>{"INVOI~BO.CSV", "X~7L.TXT"}));
}

// A selected alias keeps its look; the status line follows the cursor.
TEST_F(host_name_line, selecting_an_alias_moves_on_to_the_next_entry_and_its_line) {
    const std::string out = press(
        "\r"
        "q");
    const std::string expected = cursor_on(0) + shown_host_name("invoice-2026-11.csv") + selected(0) + plain(0, true) +
                                 RIGHT + cursor_on(1) + host_name_erased();
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
}

// A name holding a blank of its own cannot be given to the machine: without
// its blank it would name another entry, whose host name is not this one's.
TEST_F(host_name_line, a_name_with_a_blank_of_its_own_erases_the_line_without_asking) {
    scripted::state().host_names["AB.TXT"] = "another entry.txt";
    add("A B     .TXT", 0);
    const std::string out = press(
        "6666"
        "q");
    ASSERT_FALSE(scripted::state().host_name_calls.empty());
    EXPECT_EQ(scripted::state().host_name_calls.back(), "PHOTOS~1");
    EXPECT_EQ(out.find("another entry.txt"), std::string::npos) << scripted::visible(out);
    const std::string ending = shown_host_name("Photos of 2026") + step(3, 4, RIGHT) + host_name_erased();
    EXPECT_NE(out.find(ending), std::string::npos) << scripted::visible(out);
}

// A cut listing's count keeps the end of the status line: a host name
// takes the columns before it, and the count is written again whenever the
// host name is drawn or erased.
TEST_F(host_name_line, a_count_of_matched_entries_keeps_its_place_beside_the_host_name) {
    matched_count = 5001;
    const std::string count = STATUS_LINE_AT + ESC + "[68C" + sgr(7, 0) + "99 of 5,001";
    const std::string long_name(100, 'n');
    scripted::state().host_names["INVOI~BO.CSV"] = long_name;
    const std::string out = press(
        "6"
        "q");
    const std::string expected = cursor_on(0) + SAVE + STATUS_LINE + sgr(7, 0) + long_name.substr(0, 67) + count +
                                 RESTORE + step(0, 1, RIGHT) + SAVE + STATUS_LINE + count + RESTORE;
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    EXPECT_EQ(scripted::state().host_name_calls.front(), "INVOI~BO.CSV");
}

}  // namespace
