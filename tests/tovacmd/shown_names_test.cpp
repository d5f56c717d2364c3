// A name the listing showed stands for the file shown there, and only for
// it: when that file is gone or replaced, a command word names no other
// program (no other candidate, no PATH), a write makes no twin beside the
// file that took the place, and names of one batch stay the names shown
// even after another command of the batch changed which file spells what.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tovacmd_fixture.h"

namespace {

class shown_names : public tovacmd_test {
protected:
    // Runs a command as a batch line runs, with the pins of the listing.
    run_result run_listed(const std::string& text, const std::string& pins) {
        run_options options;
        options.extra_env = {pins};
        return run_args({"/c", text}, options);
    }
    // Replaces a host entry by a new file of the same name (another inode).
    void replace_by_file(const std::string& relative, const std::string& content) {
        ASSERT_EQ(std::remove(path(relative).c_str()), 0);
        write_file(relative, content);
    }
};

// What happens to a listed program before the command word runs.
enum class change { removed, replaced_by_file, replaced_by_folder, removed_and_candidate_made };
struct vanishing {
    const char* what;
    const char* listed;        // the host name shown
    const char* word;          // the command typed
    const char* path_program;  // a program of the word's name on PATH
    change how;
};
const vanishing VANISHINGS[] = {
    {"removed", "date", "DATE", "date", change::removed},
    {"replaced by another file", "id.com", "ID", "id", change::replaced_by_file},
    {"replaced by a folder", "date", "DATE", "date", change::replaced_by_folder},
    {"removed, a later candidate made", "foo", "FOO", "foo", change::removed_and_candidate_made},
};

void PrintTo(const vanishing& v, std::ostream* os) { *os << v.what; }

class vanished_program : public shown_names, public ::testing::WithParamInterface<vanishing> {};

TEST_P(vanished_program, ends_the_search_with_the_refusal) {
    const vanishing& c = GetParam();
    const std::string marker = base + "/ran";
    const std::string runs = "echo ran > " + marker + "\n";
    write_script(path(c.listed), "echo listed\n");
    write_script(bin + "/" + c.path_program, runs);
    const std::string pins = pins_of_listing();
    ASSERT_EQ(std::remove(path(c.listed).c_str()), 0);
    switch (c.how) {
        case change::removed: break;
        case change::replaced_by_file: write_script(path(c.listed), runs); break;
        case change::replaced_by_folder: ASSERT_EQ(mkdir(path(c.listed).c_str(), 0755), 0); break;
        case change::removed_and_candidate_made: write_script(path(std::string(c.listed) + ".com"), runs); break;
    }
    const run_result r = run_listed(c.word, pins);
    EXPECT_EQ(r.out, "Bad command or file name\r\n") << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << c.what << ": a program that was never shown ran";
}

INSTANTIATE_TEST_SUITE_P(each, vanished_program, ::testing::ValuesIn(VANISHINGS),
                         [](const ::testing::TestParamInfo<vanishing>& info) { return std::to_string(info.index); });

// A shown target whose file was replaced by one of the same host name: no
// twin of another case is written beside it, by COPY or by ">".
TEST_F(shown_names, a_replaced_target_is_refused_and_never_twinned) {
    write_file("A.TXT", "source");
    write_file("B.TXT", "shown");
    ASSERT_EQ(mkdir(path("Sub").c_str(), 0755), 0);
    const std::string pins = pins_of_listing();
    replace_by_file("B.TXT", "took the place");
    ASSERT_EQ(rmdir(path("Sub").c_str()), 0);
    ASSERT_EQ(mkdir(path("Sub").c_str(), 0755), 0);

    run_result r = run_listed("copy A.TXT B.TXT", pins);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "File creation error")) << r.out;
    EXPECT_TRUE(contains(r.out, "0 file(s) copied")) << r.out;
    r = run_listed("copy A.TXT SUB", pins);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "0 file(s) copied")) << r.out;
    r = run_listed("type A.TXT > B.TXT", pins);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_EQ(entries(), (std::set<std::string>{"A.TXT", "B.TXT", "Sub"}));
    EXPECT_EQ(entries("Sub"), std::set<std::string>{});
    EXPECT_EQ(read_file("B.TXT"), "took the place");
}

// DEL README.TXT hands its natural name to readme.txt, listed as an alias:
// the same batch's next line still finds readme.txt by the alias shown.
TEST_F(shown_names, a_batch_keeps_the_names_it_showed) {
    write_file("README.TXT", "one");
    write_file("readme.txt", "two");
    const std::string alias = dos_name_of("readme.txt");
    ASSERT_NE(alias, "README.TXT");
    const std::string pins = pins_of_listing();
    run_result r = run_listed("del README.TXT", pins);
    ASSERT_EQ(r.status, 0) << r.out;
    r = run_listed("type " + alias, pins);
    EXPECT_EQ(r.out, "two") << "the alias shown still names its file";
    r = run_listed("del " + alias, pins);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(entries(), std::set<std::string>{});

    // The natural name, now spelled by no listed file, finds nothing.
    write_file("README.TXT", "one");
    write_file("readme.txt", "two");
    const std::string again = pins_of_listing();
    ASSERT_EQ(std::remove(path("README.TXT").c_str()), 0);
    r = run_listed("type README.TXT", again);
    EXPECT_EQ(r.out, "File not found\r\n");
    r = run_listed("ren " + alias + " OTHER.TXT", again);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(entries(), std::set<std::string>{"other.txt"});
}

}  // namespace
