// The common ground of the end-to-end tests: a fresh directory tree with
// drive C: and drive D: in it, tova started on it in tmux, and checks on
// the screen it shows.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/dialogue_texts.h"
#include "support/temp_tree.h"

namespace e2e {

using support::utc;

using support::dialogue::CLOSING_TEXT;
using support::dialogue::COMMAND_BAR;
using support::dialogue::COMMAND_PROMPT;
using support::dialogue::CONFIRM_TEXT;
using support::dialogue::PARAMETER_PROMPT;

// One entry of the standard listing, in listing order.
struct listed {
    std::string name;  // the 12-character display form
    int color;
    std::string info;  // the information line from column 43, 37 characters
};

// The standard drive C: root in listing order: the directory first, then
// the files by name, one of each look.
const std::vector<listed>& standard_listing();

// Screen line and column of grid entry i.
inline int cell_line(int i) { return i / 5 + 2; }
inline int cell_column(int i) { return 15 * (i % 5) + 1; }

// Every cell of the stretch has this colour and these attributes.
::testing::AssertionResult has_look(const screen_grid& s, int line, int column, int length, int fg, bool reverse,
                                    bool underline = false);
// Entry i's name stands in its cell in the given look; the three blanks
// behind it keep the plain look of the listing (blank_fg).
::testing::AssertionResult cell_shows(const screen_grid& s, int i, const std::string& name, int fg, bool reverse,
                                      int blank_fg);

// The stretch of a line shows the same characters in the same looks.
::testing::AssertionResult same_look(const screen_grid& want, const screen_grid& got, int line, int column, int length);
// Two screens are the same, cell for cell.
::testing::AssertionResult same_screen(const screen_grid& want, const screen_grid& got);

// How often the text stands on the lines of the grid.
int count_in(const screen_grid& s, const std::string& text);

// The bytes the user may still write on the file system of path.
unsigned long long free_bytes(const std::string& path);
// The free-space text on the title line (eight characters, right-aligned:
// the figure, or, when it needs more than eight digits, the figure in
// units of 1024 with K, M, G... behind it) stands for a count between the
// two samples: the disk is shared and changes meanwhile.
::testing::AssertionResult free_text_between(const std::string& text, unsigned long long before,
                                             unsigned long long after);

// The free space of a folder's file system, sampled every millisecond from
// construction to stop(). Other programs on the machine write and delete
// there at any time, so two samples before and after a start do not
// bracket what the program read in between; the lowest and highest of a
// dense series do.
class free_space_watch {
public:
    explicit free_space_watch(const std::string& path);
    ~free_space_watch();
    void stop();
    unsigned long long lowest() const { return lowest_; }
    unsigned long long highest() const { return highest_; }

private:
    std::string path_;
    std::atomic<bool> running_{true};
    unsigned long long lowest_;
    unsigned long long highest_;
    std::thread sampler_;
};

class tova_test : public ::testing::Test {
protected:
    void SetUp() override;

    std::string drive_c() const { return dir.path("c"); }
    std::string drive_d() const { return dir.path("d"); }
    std::string drives_variable() const { return "C=" + drive_c() + ";D=" + drive_d() + "=DATA"; }

    // Fills drive C: with the standard listing and D: with one file.
    void make_standard_drives() const;

    // Starts tova in cwd (drive C: root by default) with the drives mapped
    // and returns once the first screen is up; further variables in env.
    void start(const std::vector<std::string>& args = {},
               const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& cwd = "");
    screen_grid wait_first_screen();

    // Keys typed once tova is reading keys (the terminal out of line
    // mode), so that the terminal itself never echoes them.
    void key(const std::string& keys);
    void named_key(const std::string& name);
    // Waits until entry i is the cursor cell (its name in reverse video in
    // its colour).
    screen_grid wait_cursor_on(int i, const std::string& name, int fg);

    // Waits until the text has appeared count times on the screen and in
    // the lines scrolled off it; the whole history then.
    screen_grid wait_in_history(const std::string& text, int count = 1);
    // Waits for the count-th confirmation question and answers it.
    void confirm(int count, const std::string& answer);

    // Waits for the prompt and types a line at it.
    void answer_line(const std::string& prompt, const std::string& line);
    // Waits for the closing text, presses Enter and waits for the listing.
    screen_grid close_batch();

    // Eight letters and digits: the folder keeps its own name as a DOS name.
    support::temp_tree dir{"tv"};
    std::unique_ptr<tmux_session> tova;
};

}  // namespace e2e
