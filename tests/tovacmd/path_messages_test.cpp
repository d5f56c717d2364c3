// The messages for paths that cannot be: a climb above the root and a name
// with a second dot, as COMMAND words them for each command.
#include <sys/stat.h>

#include "tovacmd_fixture.h"

namespace {

class path_messages : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        write_file("a.txt", "alpha\n");
        ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
        write_file("sub/b.txt", "beta\n");
    }
};

TEST_F(path_messages, each_command_says_what_dos_says) {
    struct message_case {
        const char* line;
        const char* out;
    };
    const message_case cases[] = {
        // No folder lies above the root: CD finds no directory, the
        // others no path.
        {"cd \\..", "Invalid directory\r\n"},
        {"cd \\..\\sub", "Invalid directory\r\n"},
        {"cd a.b.c", "Invalid directory\r\n"},
        {"dir \\..", "Path not found\r\n"},
        {"type \\..\\a.txt", "Path not found\r\n"},
        {"del \\..\\a.txt", "Path not found\r\n"},
        // A second dot: the folder is there, but no file can match.
        {"type *.*.*", "File not found\r\n"},
        {"type a.txt.x", "File not found\r\n"},
        {"type sub\\b.txt.", "File not found\r\n"},
        {"del *.*.*", "File not found\r\n"},
        {"copy *.*.* sub", "File not found\r\n        0 file(s) copied\r\n"},
        {"ren *.*.* c.txt", "Duplicate file name or file not found\r\n"},
        {"echo x > a.b.c", "File creation error\r\n"},
        // A second dot in a folder's name: that folder cannot be.
        {"type sub.x.y\\b.txt", "Path not found\r\n"},
        // A missing drive is told first, whatever follows it.
        {"cd q:\\..", "Invalid drive specification\r\n"},
        {"type q:*.*.*", "Invalid drive specification\r\n"},
    };
    for (const message_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    EXPECT_EQ(read_file("a.txt"), "alpha\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(entries("sub"), (std::set<std::string>{"b.txt"}));
}

// DIR shows the folder it searched, then that nothing is there.
TEST_F(path_messages, dir_of_a_second_dot_lists_the_folder_and_finds_nothing) {
    const struct {
        const char* line;
        const char* folder;
    } cases[] = {{"dir *.*.*", "C:\\"}, {"dir sub\\*.*.*", "C:\\SUB"}, {"dir a.txt.", "C:\\"}};
    for (const auto& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        const std::vector<std::string> lines = output_lines(result.out);
        ASSERT_EQ(lines.size(), 5u) << c.line << "\n" << result.out;
        EXPECT_EQ(lines[2], std::string(" Directory of ") + c.folder) << c.line;
        EXPECT_EQ(lines[4], "File not found") << c.line;
    }
}

}  // namespace
