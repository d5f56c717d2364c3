// NO_COLOR, the common convention of terminal programs: set to any text,
// with no display mode on the command line, Tova starts in monochrome.
#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

class e2e_no_color : public tova_test {};

TEST_F(e2e_no_color, set_without_a_display_mode_gives_monochrome) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        int file_colour;  // ALPHA.TXT, a plain file, off the cursor
    } cases[] = {
        {"NO_COLOR=1", {}, {{"NO_COLOR", "1"}}, DEFAULT_COLOR},
        {"NO_COLOR empty", {}, {{"NO_COLOR", ""}}, GREEN},
        {"NO_COLOR=1 and C", {"C"}, {{"NO_COLOR", "1"}}, GREEN},
        {"neither", {}, {}, GREEN},
    };
    make_standard_drives();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.args, c.env);
        screen_grid s = wait_first_screen();
        EXPECT_TRUE(has_look(s, cell_line(1), cell_column(1), 12, c.file_colour, false)) << s.dump_looks();
        if (c.file_colour == DEFAULT_COLOR) {
            // Monochrome: the directory under the cursor is underlined.
            EXPECT_TRUE(has_look(s, cell_line(0), cell_column(0), 12, DEFAULT_COLOR, true, true)) << s.dump_looks();
        }
        key("q");
        EXPECT_EQ(tova->wait_exit(), std::optional<int>(1));
        tova.reset();
    }
}

}  // namespace
}  // namespace e2e
