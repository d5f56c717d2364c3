// The order of a listing of the real tova: over 99 entries, the first 99
// names of the folder are shown, directories never cut before files.
#include <cstdio>

#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

class e2e_listing_order : public tova_test {
protected:
    void make_numbered_files(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "c/file%03d", i);
            dir.make_file(name, static_cast<size_t>(i), utc(2001, 6, 15, 10, 20, 30));
        }
    }

    static std::string numbered(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "FILE%03d     ", i);
        return name;
    }
};

TEST_F(e2e_listing_order, a_folder_of_150_files_shows_the_first_99_names) {
    make_numbered_files(150);
    start();
    const screen_grid s = wait_first_screen();
    for (int i = 0; i < 99; ++i) {
        EXPECT_EQ(s.text(cell_line(i), cell_column(i), 12), numbered(i + 1)) << "entry " << i << "\n" << s.dump();
    }
    EXPECT_FALSE(s.contains("FILE100")) << s.dump();
}

TEST_F(e2e_listing_order, a_folder_named_after_150_files_comes_first) {
    make_numbered_files(150);
    dir.make_dir("c/zzfolder");
    start();
    const screen_grid s = wait_first_screen();
    EXPECT_EQ(s.text(cell_line(0), cell_column(0), 12), "ZZFOLDER    ") << s.dump();
    for (int i = 1; i < 99; ++i) {
        EXPECT_EQ(s.text(cell_line(i), cell_column(i), 12), numbered(i)) << "entry " << i << "\n" << s.dump();
    }
}

}  // namespace
}  // namespace e2e
