// DEL, TYPE and REN on real files.
#include <sys/stat.h>

#include "support/xattr.h"
#include "tovacmd_fixture.h"

namespace {

class file_commands : public tovacmd_test {
protected:
    void make_files(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            write_file(name, name);
        }
    }
};

TEST_F(file_commands, del_removes_only_what_matches) {
    make_files({"a.txt", "b.txt", "c.doc", "keep.txt"});
    EXPECT_EQ(run("del    C.DOC  ").status, 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"a.txt", "b.txt", "keep.txt"}));
    EXPECT_EQ(run("erase ?.txt").status, 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"keep.txt"}));
}

TEST_F(file_commands, del_of_everything_asks_first) {
    make_files({"a.txt", "b", ".hidden"});
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    make_files({"sub/inner.txt"});

    const run_result declined = run("del *.*", "n\r\n");
    EXPECT_EQ(declined.status, 0);
    EXPECT_TRUE(contains(declined.out, "Are you sure (Y/N)?"));
    EXPECT_EQ(entries().size(), 4u);

    const run_result unanswered = run("del *.*");
    EXPECT_EQ(unanswered.status, 1);
    EXPECT_EQ(entries().size(), 4u);

    // An answer that is neither Y nor N asks again.
    const run_result accepted = run("del *.*", "maybe\ny\n");
    EXPECT_EQ(accepted.status, 0);
    EXPECT_EQ(accepted.out, "Are you sure (Y/N)?\r\nAre you sure (Y/N)?\r\n");
    EXPECT_EQ(entries(), (std::set<std::string>{".hidden", "sub"}));

    // A directory named alone stands for all its files.
    const run_result whole_dir = run("del sub", "Y\n");
    EXPECT_TRUE(contains(whole_dir.out, "Are you sure (Y/N)?"));
    EXPECT_TRUE(entries("sub").empty());
    EXPECT_TRUE(exists("sub"));
}

// DEL, COPY and REN find only ordinary files, as DOS's COMMAND does: a
// hidden or a system file is not found by its exact name either, and is
// kept; TYPE opens it.
TEST_F(file_commands, hidden_and_system_files_are_not_found_by_their_exact_names) {
    write_file(".hid.txt", "hidden\r\n");
    write_file("sys.dat", "system\r\n");
    const bool system_kept = support::write_dosattrib(path("sys.dat"), "0x24");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    std::vector<std::string> names = {dos_name_of(".hid.txt")};
    if (system_kept) names.push_back("SYS.DAT");
    struct row {
        const char* command;  // before the name
        const char* after;    // behind it
        const char* out;
    };
    const row rows[] = {
        {"del ", "", "File not found\r\n"},
        {"erase ", "", "File not found\r\n"},
        {"copy ", " sub", "File not found\r\n        0 file(s) copied\r\n"},
        {"copy ", " NEW.TXT", "File not found\r\n        0 file(s) copied\r\n"},
        {"ren ", " NEW.TXT", "Duplicate file name or file not found\r\n"},
    };
    for (const std::string& name : names) {
        for (const row& r : rows) {
            const std::string line = r.command + name + r.after;
            const run_result result = run(line);
            EXPECT_EQ(result.status, 1) << line;
            EXPECT_EQ(result.out, r.out) << line;
        }
        const run_result typed = run("type " + name);
        EXPECT_EQ(typed.status, 0) << name;
        EXPECT_EQ(typed.out, name == "SYS.DAT" ? "system\r\n" : "hidden\r\n") << name;
    }
    EXPECT_EQ(entries(), (std::set<std::string>{".hid.txt", "sub", "sys.dat"}));
    EXPECT_TRUE(entries("sub").empty());
    EXPECT_EQ(read_file(".hid.txt"), "hidden\r\n");
}

TEST_F(file_commands, del_refuses_read_only_files) {
    make_files({"locked.txt", "free.txt"});
    ASSERT_EQ(chmod(path("locked.txt").c_str(), 0444), 0);
    const run_result result = run("del *.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Access denied\r\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"locked.txt"}));
}

TEST_F(file_commands, del_reports_missing_files_and_parameters) {
    make_files({"a.txt"});
    struct failure_case {
        const char* line;
        const char* out;
    };
    const failure_case cases[] = {
        {"del nothere.txt", "File not found\r\n"}, {"del *.doc", "File not found\r\n"},
        {"del", "Required parameter missing\r\n"}, {"del q:a.txt", "Invalid drive specification\r\n"},
        {"del nope\\a.txt", "Path not found\r\n"},
    };
    for (const failure_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    EXPECT_TRUE(exists("a.txt"));
}

TEST_F(file_commands, type_writes_the_file_as_it_is) {
    const std::string content = std::string("line one\nline two\r\n\0\x7f\xff tail", 27);
    write_file("notes.txt", content);
    const run_result result = run("type  NOTES.TXT");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, content);
}

// DOS's TYPE ends at the first Ctrl-Z, wherever it falls in the file.
TEST_F(file_commands, type_stops_at_the_first_ctrl_z) {
    struct type_case {
        std::string content;
        std::string shown;
    };
    const std::string long_text(70000, 'x');
    const type_case cases[] = {
        {"ABC\x1a"
         "DEF",
         "ABC"},
        {"\x1a"
         "ABC",
         ""},
        {"AB\x1a\x1a"
         "C\x1a",
         "AB"},
        {long_text + "\x1a"
                     "tail",
         long_text},
    };
    for (const type_case& c : cases) {
        write_file("notes.txt", c.content);
        const run_result result = run("type notes.txt");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.shown) << c.content.substr(0, 20);
    }
}

TEST_F(file_commands, type_reports_what_it_cannot_show) {
    make_files({"a.txt"});
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    struct failure_case {
        const char* line;
        const char* out;
    };
    const failure_case cases[] = {
        {"type nothere.txt", "File not found\r\n"},
        {"type *.txt", "File not found\r\n"},
        {"type sub", "Access denied\r\n"},
        {"type", "Required parameter missing\r\n"},
        {"type a.txt a.txt", "Too many parameters\r\n"},
    };
    for (const failure_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
}

TEST_F(file_commands, ren_renames_in_place_with_or_without_wild_cards) {
    make_files({"read.me", "a.txt", "b.txt", "c.doc"});
    EXPECT_EQ(run("ren  READ.ME  X.BAK").status, 0);
    EXPECT_EQ(read_file("x.bak"), "read.me");
    EXPECT_EQ(run("rename *.txt *.old").status, 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"x.bak", "a.old", "b.old", "c.doc"}));
    EXPECT_EQ(read_file("a.old"), "a.txt");
}

TEST_F(file_commands, ren_never_overwrites) {
    make_files({"a.txt", "b.txt"});
    struct failure_case {
        const char* line;
        const char* out;
    };
    const failure_case cases[] = {
        {"ren a.txt b.txt", "Duplicate file name or file not found\r\n"},
        {"ren a.txt A.TXT", "Duplicate file name or file not found\r\n"},
        {"ren nothere.txt c.txt", "Duplicate file name or file not found\r\n"},
        {"ren a.txt", "Required parameter missing\r\n"},
        {"ren a.txt d:b.txt", "Invalid parameter\r\n"},
    };
    for (const failure_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    EXPECT_EQ(read_file("a.txt"), "a.txt");
    EXPECT_EQ(read_file("b.txt"), "b.txt");
}

}  // namespace
