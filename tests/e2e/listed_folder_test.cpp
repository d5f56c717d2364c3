// A pattern with a folder part through the real tova and tovacmd: the
// batch reaches the file the listing showed, never the current folder's
// file of the same name, and Enter on a listed directory goes there.
#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

class e2e_listed_folder : public tova_test {
protected:
    // c/pw/x.txt and c/pw/sub/x.txt; tova starts in the sub folder and
    // lists its parent's text files.
    void start_in_sub_listing(const std::string& pattern) {
        dir.make_dir("c/pw");
        dir.make_dir("c/pw/sub");
        dir.make_file_with("c/pw/x.txt", "parent\r\n", utc(2001, 6, 15, 10, 20, 30));
        dir.make_file_with("c/pw/sub/x.txt", "child\r\n", utc(2001, 6, 15, 10, 20, 30));
        start({}, {}, dir.path("c/pw/sub"));
        wait_first_screen();
        key("w");
        answer_line("Wild card=", pattern);
        tova->wait_until([&](const screen_grid& s) { return s.text(1).find(">" + pattern) != std::string::npos; },
                         "the listing of " + pattern);
    }
};

TEST_F(e2e_listed_folder, delete_reaches_the_listed_file_only) {
    start_in_sub_listing("..\\*.txt");
    wait_cursor_on(0, "X       .TXT", GREEN);
    key("\r");
    key("d");
    answer_line(PARAMETER_PROMPT, "");
    screen_grid s = wait_in_history(CONFIRM_TEXT, 1);
    EXPECT_NE(s.find_line("del    ..\\X.TXT  "), 0) << s.dump();
    confirm(1, "y");
    close_batch();
    EXPECT_FALSE(dir.exists("c/pw/x.txt"));
    ASSERT_TRUE(dir.exists("c/pw/sub/x.txt"));
    EXPECT_EQ(dir.read("c/pw/sub/x.txt"), "child\r\n");
}

TEST_F(e2e_listed_folder, enter_on_a_listed_directory_lists_that_directory) {
    start_in_sub_listing("..\\*.*");
    // ".", "..", SUB, then X.TXT: the cursor goes to SUB and enters it.
    wait_cursor_on(0, ".           ", YELLOW);
    key("66");
    wait_cursor_on(2, "SUB         ", YELLOW);
    key("\r");
    screen_grid s = tova->wait_until(
        [](const screen_grid& g) { return g.text(1).find("C:\\PW\\SUB>*.*") != std::string::npos; },
        "the listing of the folder entered");
    EXPECT_NE(s.text(1).find("C:\\PW\\SUB>*.* "), std::string::npos) << s.dump();
    s = wait_cursor_on(0, ".           ", YELLOW);
    EXPECT_TRUE(cell_shows(s, 2, "X       .TXT", GREEN, false, GREEN)) << s.dump();
}

}  // namespace
}  // namespace e2e
