// Host names full of shell and terminal syntax: shown only by their DOS
// aliases, reached by them, and never read by a shell.
#include "tovacmd_fixture.h"


namespace {

const char* const HOSTILE_NAMES[] = {
    "$(touch pwned)", "a b;c&d|e.txt", "quo\"te's.txt", "\x1b]0;owned\x07\x1b[2J.txt", "`touch pwned`",
};

class hostile_names : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        for (const char* name : HOSTILE_NAMES) {
            write_file(name, std::string("content of ") + name);
        }
    }

    void expect_no_shell_ran() const {
        EXPECT_FALSE(exists("pwned"));
        EXPECT_FALSE(exists("../d/pwned"));
    }
};

TEST_F(hostile_names, dir_shows_aliases_only) {
    const run_result result = run("dir");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(result.out.find('\x07'), std::string::npos);
    for (const char* name : HOSTILE_NAMES) {
        EXPECT_FALSE(contains(result.out, name)) << name;
        const std::string alias = dos_name_of(name);
        EXPECT_TRUE(contains(result.out, alias.substr(0, alias.find('.')))) << alias;
    }
    const run_result wide = run("dir /w");
    EXPECT_EQ(wide.out.find('\x1b'), std::string::npos);
}

TEST_F(hostile_names, copy_type_and_del_act_on_the_right_file) {
    for (const char* name : HOSTILE_NAMES) {
        const std::string alias = dos_name_of(name);
        const std::string content = std::string("content of ") + name;

        const run_result typed = run("type " + alias);
        EXPECT_EQ(typed.status, 0) << alias;
        EXPECT_EQ(typed.out, content) << alias;

        // The copy keeps the host name and so the DOS name.
        const run_result copied = run("copy   " + alias + "  D:");
        EXPECT_EQ(copied.status, 0) << alias << ": " << copied.out;
        EXPECT_EQ(read_file("../d/" + std::string(name)), content) << alias;
        EXPECT_EQ(dos_name_of(name, "../d"), alias);

        const run_result deleted = run("del    " + alias + "  ");
        EXPECT_EQ(deleted.status, 0) << alias;
        EXPECT_FALSE(exists(name)) << alias;
    }
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(entries("../d").size(), sizeof HOSTILE_NAMES / sizeof HOSTILE_NAMES[0]);
    expect_no_shell_ran();
}

TEST_F(hostile_names, ren_and_program_arguments_reach_the_host_name_intact) {
    write_script(bin + "/showargs", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    const std::string alias = dos_name_of("$(touch pwned)");
    const run_result shown = run("showargs " + alias);
    EXPECT_EQ(shown.out, "[" + root + "/$(touch pwned)]\n");

    EXPECT_EQ(run("ren " + alias + " SAFE.TXT").status, 0);
    EXPECT_EQ(read_file("safe.txt"), "content of $(touch pwned)");
    EXPECT_FALSE(exists("$(touch pwned)"));
    expect_no_shell_ran();
}

}  // namespace
