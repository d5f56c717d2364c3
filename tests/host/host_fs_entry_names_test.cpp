// An entry's DOS name found without reading its folder is the name a read
// of the folder gives it: rival spellings of a natural name (in either
// case, and the dotless i and long s a code page upper-cases to I and S),
// a second link to one file, long names and device names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host_fs/entry_names.h"
#include "host_fs/for_tests.h"
#include "host_fs_fixture.h"
#include "naming/code_page.h"

namespace {

class entry_names : public host_fs_dir {
protected:
    void TearDown() override {
        host_fs::use_code_page("ascii");
        host_fs_dir::TearDown();
    }
};

TEST_F(entry_names, each_entry_gets_the_name_a_read_of_its_folder_gives) {
    const struct {
        const char* code_page;
        std::vector<std::string> folders;
        std::vector<std::string> files;
    } cases[] = {
        {"850", {"empty"}, {}},
        {"850", {"sub", "SUB"}, {}},
        {"850", {"sub", "Sub", "sUB"}, {"suB"}},
        {"850", {"Work"}, {"wORK"}},
        {"850", {"ei"}, {"E\xC4\xB1"}},                        // E and a dotless i: EI, and first
        {"850", {"is"}, {"I\xC5\xBF"}},                        // I and a long s: IS, and first
        {"ascii", {"ei"}, {"E\xC4\xB1"}},                      // no code page: no rival
        {"850", {"abcdefgh.ijk", "Abcdefgh.ijk"}, {}},         // more rivals than are asked for
        {"850", {"Long Name", "con", "a.b.c", "~tilde"}, {}},  // aliases, found by a read
        {"850", {"caf\xC3\xA9"}, {"CAF\xC3\x89"}},             // beyond ASCII: a read
    };
    for (const auto& c : cases) {
        const std::string dir = make_temp();
        ASSERT_TRUE(host_fs::use_code_page(c.code_page));
        for (const std::string& f : c.folders) ASSERT_EQ(mkdir((dir + "/" + f).c_str(), 0755), 0) << f;
        for (const std::string& f : c.files) support::write_file(dir + "/" + f, "");
        for (const auto& e : host_fs::list_directory(dir, true)) {
            EXPECT_EQ(host_fs::entry_dos_name(dir, e.host_name), e.dos_name) << c.code_page << " " << e.host_name;
        }
    }
}

// A second link to a file under a rival spelling is another entry, though
// it is the same file.
TEST_F(entry_names, a_second_link_under_a_rival_spelling_takes_the_name) {
    touch("ab.txt");
    ASSERT_EQ(link(path("ab.txt").c_str(), path("AB.TXT").c_str()), 0);
    const auto names = by_host(host_fs::list_directory(root, true));
    ASSERT_EQ(names.at("AB.TXT"), "AB.TXT");
    EXPECT_EQ(host_fs::entry_dos_name(root, "ab.txt"), names.at("ab.txt"));
    EXPECT_NE(host_fs::entry_dos_name(root, "ab.txt"), "AB.TXT");
}

}  // namespace
