// tova started with few descriptors allowed (RLIMIT_NOFILE lowered for it
// alone), in its default code page: it starts, since choosing the code
// page opens no file; a folder it cannot open is said on the status line,
// never shown as an empty one, and a command it cannot start says why.
#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

using support::dialogue::FAILURE_TEXT;

const std::string TOO_MANY = "Too many open files";

class descriptor_limits : public tova_test {
protected:
    // tova through prlimit, so that only it runs with `limit` descriptors.
    void start_limited(int limit) {
        session_options options;
        options.cwd = drive_c();
        options.program = PRLIMIT;
        options.args = {"--nofile=" + std::to_string(limit), TOVA_PATH};
        options.env.push_back({"TOVA_DRIVES", drives_variable()});
        tova = std::make_unique<tmux_session>(options, dir.path("session"));
        ASSERT_TRUE(tova->started());
    }
    static constexpr const char* PRLIMIT = "/usr/bin/prlimit";
    void SetUp() override {
        tova_test::SetUp();
        if (access(PRLIMIT, X_OK) != 0) GTEST_SKIP() << "needs " << PRLIMIT << " (util-linux) to lower the limit";
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer runtime loads and reads files of its own at start:
        // below these limits it fails before tova runs a line of its own.
        GTEST_SKIP() << "a sanitizer build of tova cannot start with 3 or 4 descriptors";
#endif
    }
};

TEST_F(descriptor_limits, a_folder_that_cannot_be_opened_is_said_on_the_status_line) {
    dir.make_file("c/a.txt", 10, utc(2024, 1, 2, 3, 4, 6));
    // Standard input, output and error take all three.
    start_limited(3);
    const screen_grid s = wait_first_screen();
    EXPECT_EQ(s.text(23, 1, static_cast<int>(TOO_MANY.size()) + 1), TOO_MANY + " ") << s.dump();
    EXPECT_TRUE(has_look(s, 23, 1, static_cast<int>(TOO_MANY.size()), RED, false)) << s.dump();
    EXPECT_EQ(count_in(s, "A       .TXT"), 0) << s.dump();
    // The default code page is chosen all the same: never a refusal naming
    // a variable the user did not set.
    const screen_grid all = tova->capture_with_history();
    EXPECT_FALSE(all.contains("TOVA_CODEPAGE")) << all.dump();
}

TEST_F(descriptor_limits, a_command_that_cannot_be_started_says_why) {
    dir.make_file("c/a.txt", 10, utc(2024, 1, 2, 3, 4, 6));
    // One left: enough to read the folder, too few to start the interpreter.
    start_limited(4);
    screen_grid s = wait_first_screen();
    ASSERT_EQ(count_in(s, "A       .TXT"), 1) << s.dump();
    EXPECT_FALSE(s.contains(TOO_MANY)) << s.dump();
    key("\r");
    key("t");
    answer_line(PARAMETER_PROMPT, "");
    confirm(1, "y");
    tova->wait_for_text(CLOSING_TEXT);
    const screen_grid all = tova->capture_with_history();
    const int failed = all.find_line(FAILURE_TEXT);
    ASSERT_NE(failed, 0) << all.dump();
    EXPECT_EQ(all.text(failed + 1, 1, static_cast<int>(TOO_MANY.size()) + 1), TOO_MANY + " ") << all.dump();
    close_batch();
}

}  // namespace
}  // namespace e2e
