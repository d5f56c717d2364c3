// A pattern with a drive or folder part, on real files: three folders hold
// a file of the same name, and each batch must reach only the one listed.
#include <gtest/gtest.h>

#include <string>

#include "realfs/batch_texts.h"
#include "realfs/realfs_fixture.h"
#include "support/process.h"

using namespace realfs;

namespace {

constexpr long long STAMP = 992600430;  // 2001-06-15 10:20:30 UTC

struct listed_case {
    const char* label;
    const char* pattern;
    int key;
    const char* input;
    const char* listed;   // the file the pattern lists, relative to the root
    const char* line;     // the composed line
    const char* command;  // the line handed to the interpreter
};

void PrintTo(const listed_case& c, std::ostream* os) { *os << c.label; }

class listed_folder : public ::testing::TestWithParam<listed_case> {
protected:
    void SetUp() override {
        ASSERT_FALSE(tree.root().empty());
        tree.make_dir("c/work/sub");
        tree.write("c/x.txt", "parent\r\n");
        tree.write("c/work/x.txt", "here\r\n");
        tree.write("c/work/sub/x.txt", "child\r\n");
        tree.write("b/x.txt", "drive b\r\n");
        // Older than the others, so that an update over it copies.
        tree.set_mtime("c/work/sub/x.txt", STAMP - 86400);
        for (const char* file : {"c/x.txt", "c/work/x.txt", "b/x.txt"}) {
            tree.set_mtime(file, STAMP);
        }
    }
    scratch_tree tree;
};

TEST_P(listed_folder, acts_on_the_listed_file_only) {
    const listed_case& c = GetParam();
    tree_state expected = snapshot(tree.root());
    const std::string listed_content = expected.at(c.listed).content;
    batch_request request;
    request.key = c.key;
    request.pattern = c.pattern;
    request.selected = {"X.TXT"};
    request.input = c.input;
    const batch_result result = run_batch(tree, request);
    const tree_state after = snapshot(tree.root());
    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_NE(result.output.find(WHITE + c.line + END), std::string::npos) << support::visible(result.output);

    switch (c.key) {
        case 'd': expected.erase(c.listed); break;
        case 't':
            EXPECT_NE(result.output.find(listed_content), std::string::npos) << support::visible(result.output);
            break;
        case 'a':
            expected[c.listed].mode &= ~0222;
            expected[c.listed].dosattrib = after.count(c.listed) ? after.at(c.listed).dosattrib : "";
            break;
        case 'c':
        case 'u': {
            // The copy lands in the current folder's sub (the target typed),
            // with the listed file's bytes.
            ASSERT_TRUE(after.count("c/work/sub/x.txt"));
            entry_state& copy = expected["c/work/sub/x.txt"];
            copy.content = listed_content;
            copy.mode = after.at("c/work/sub/x.txt").mode;
            copy.dosattrib = after.at("c/work/sub/x.txt").dosattrib;
            copy.size = static_cast<off_t>(listed_content.size());
            copy.mtime_ns = after.at("c/work/sub/x.txt").mtime_ns;
            break;
        }
    }
    if (c.command[0] != 0) {
        EXPECT_NE(result.output.find(WHITE + c.command + END), std::string::npos) << support::visible(result.output);
    }
    for (const char* other : {"here\r\n", "child\r\n", "parent\r\n", "drive b\r\n"}) {
        if (c.key == 't' && other != listed_content) {
            EXPECT_EQ(result.output.find(other), std::string::npos) << "typed " << support::visible(other);
        }
    }
    EXPECT_TREE(after, expected);
}

INSTANTIATE_TEST_SUITE_P(
    patterns, listed_folder,
    ::testing::Values(
        listed_case{"parent_delete", "..\\*.TXT", 'd', "\ny\r", "c/x.txt", "del    ..\\X.TXT  ", ""},
        listed_case{"below_delete", "SUB\\*.TXT", 'd', "\ny\r", "c/work/sub/x.txt", "del    SUB\\X.TXT  ", ""},
        listed_case{"drive_delete", "B:*.*", 'd', "\ny\r", "b/x.txt", "del    B:X.TXT  ", ""},
        listed_case{"parent_type", "..\\*.TXT", 't', "\ny\r", "c/x.txt", "type   ..\\X.TXT  ", ""},
        listed_case{"drive_type", "b:\\*.txt", 't', "\ny\r", "b/x.txt", "type   b:\\X.TXT  ", ""},
        listed_case{"below_attributes", "SUB\\*.*", 'a', "01y\r", "c/work/sub/x.txt", "atrb   SUB\\X.TXT  ", ""},
        listed_case{"parent_copy", "..\\*.TXT", 'c', "SUB\ny\r", "c/x.txt", "copy   ..\\X.TXT  SUB", ""},
        listed_case{"drive_update", "B:*.*", 'u', "SUB\ny\r", "b/x.txt", "update  B:X.TXT  SUB",
                    "copy B:X.TXT  SUB\\X.TXT"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
