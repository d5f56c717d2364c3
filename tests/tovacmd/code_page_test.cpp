// The interpreter in a DOS code page: the command comes in UTF-8 and is
// read in the code page, names it writes go out in UTF-8, the files it
// creates get UTF-8 host names, and host programs get UTF-8 arguments.
#include "naming/code_page.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tovacmd_fixture.h"

namespace {

class code_page_commands : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        ASSERT_TRUE(host_fs::use_code_page("850"));
    }

    // tovacmd /c TEXT, TEXT in UTF-8 as a user types it in a host shell.
    run_result typed(const std::string& text) {
        run_options options;
        options.extra_env = {"TOVA_CODEPAGE=850"};
        return run_args({"/c", text}, options);
    }
};

const std::string CAFE = "caf\xc3\xa9.txt";
const std::string RESUME = "r\xc3\xa9sum\xc3\xa9.doc";

TEST_F(code_page_commands, dir_shows_names_in_the_code_page_as_utf8) {
    write_file(CAFE, "12345");
    write_file(RESUME, "1");
    const run_result r = typed("dir");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\r\nCAF\xc3\x89     TXT "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\r\nR\xc3\x89SUM\xc3\x89   DOC "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('~'), std::string::npos) << r.out;
    // Found by the name typed in either case; DIR's pattern too.
    const run_result one = typed("dir r\xc3\xa9sum\xc3\xa9.*");
    EXPECT_NE(one.out.find("R\xc3\x89SUM\xc3\x89   DOC "), std::string::npos) << one.out;
    EXPECT_EQ(one.out.find("CAF"), std::string::npos) << one.out;
}

TEST_F(code_page_commands, typed_names_find_and_create_host_names_in_utf8) {
    write_file(CAFE, "content");
    run_result r = typed("type CAF\xc3\x89.TXT");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "content");

    r = typed("copy caf\xc3\xa9.txt na\xc3\xafve.md");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file("na\xc3\xafve.md"), "content");

    r = typed("ren NA\xc3\x8fVE.MD \xc3\x89T\xc3\x89.MD");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(entries(), (std::set<std::string>{CAFE, "\xc3\xa9t\xc3\xa9.md"}));

    r = typed("del caf\xc3\xa9.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(entries(), std::set<std::string>{"\xc3\xa9t\xc3\xa9.md"});
}

// A character the code page lacks would name no file, or another one
// once dropped: the command is not carried out at all.
TEST_F(code_page_commands, a_character_the_code_page_lacks_refuses_the_command) {
    write_file("a.txt", "a");
    write_file("a\xe6\x97\xa5.txt", "b");
    const run_result r = typed("del a\xe6\x97\xa5.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");  // refused before any command is read, on standard error
    EXPECT_EQ(entries(), (std::set<std::string>{"a.txt", "a\xe6\x97\xa5.txt"}));
}

TEST_F(code_page_commands, host_programs_get_utf8_arguments_and_host_paths) {
    write_script(bin + "/showargs", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    write_file(CAFE, "x");
    const run_result r = typed("showargs CAF\xc3\x89.TXT \xc3\x89T\xc3\x89 caf\xc3\xa9.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "[" + root + "/" + CAFE + "]\n[\xc3\x89T\xc3\x89]\n[" + root + "/" + CAFE + "]\n");
}

// A typed name that spells an entry's host name exactly names that entry,
// though its cut to 8.3 would name another; a cut never splits a
// double-byte character. Each command reads the name the same way: the
// entry's own file is reached, its neighbour never.
TEST_F(code_page_commands, a_typed_host_name_names_its_own_entry_in_every_command) {
    const std::string KANA = "abcdefg\xe3\x82\xa2.txt";  // "abcdefg" and katakana A: 9 bytes of base in 932
    const struct {
        const char* code_page;
        std::string name;       // typed, and the entry's host name
        std::string neighbour;  // the entry its cut names
    } cases[] = {
        {"850", "abcdefghi.txt", "abcdefgh.txt"},
        {"932", KANA, "abcdefg.txt"},
    };
    for (const auto& c : cases) {
        run_options options;
        options.extra_env = {std::string("TOVA_CODEPAGE=") + c.code_page};
        const auto in_page = [&](const std::string& text) { return run_args({"/c", text}, options); };
        const auto fresh = [&] {
            for (const std::string& name : entries()) remove(path(name).c_str());
            write_file(c.name, "own");
            write_file(c.neighbour, "neighbour");
        };
        fresh();
        run_result r = in_page("type " + c.name);
        EXPECT_EQ(r.out, "own") << c.code_page;
        r = in_page("copy " + c.name + " copied.txt");
        EXPECT_EQ(read_file("copied.txt"), "own") << c.code_page << ": " << r.out;
        r = in_page("attrib +r " + c.name);
        EXPECT_EQ(r.status, 0) << c.code_page << ": " << r.out;
        struct stat st;
        ASSERT_EQ(stat(path(c.neighbour).c_str(), &st), 0);
        EXPECT_NE(st.st_mode & 0200, 0u) << c.code_page << ": attrib reached the neighbour";
        ASSERT_EQ(stat(path(c.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0222, 0u) << c.code_page << ": attrib missed the entry";
        fresh();
        r = in_page("ren " + c.name + " renamed.txt");
        EXPECT_EQ(entries(), (std::set<std::string>{"renamed.txt", c.neighbour})) << c.code_page << ": " << r.out;
        fresh();
        r = in_page("del " + c.name);
        EXPECT_EQ(entries(), (std::set<std::string>{c.neighbour})) << c.code_page << ": " << r.out;
    }
}

}  // namespace
