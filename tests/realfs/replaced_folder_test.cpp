// The listed folder replaced between the listing and the batch: renamed
// away, and another folder, or a link to one, put in its place. Its files
// carry the names the screen showed, but are not the files it showed: every
// batch must act on nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/dos.h"
#include "realfs/batch_texts.h"
#include "realfs/realfs_fixture.h"

using namespace realfs;

namespace {

constexpr long long STAMP = 992600430;  // 2001-06-15 10:20:30 UTC

// Whether the child moves into SUB before the scan and lists it as the current folder, or stays in
// WORK and reaches it through the pattern.
enum class listed_by { current_folder, folder_pattern };
// With a folder, c/other itself is moved to the listed path; with a link, it stays where it is and
// the listed path points to it.
enum class replaced_by { folder, link };

struct replaced_case {
    const char* label;
    int key;
    const char* input;
    listed_by listing;
    replaced_by replacement;
};

void PrintTo(const replaced_case& c, std::ostream* os) { *os << c.label; }

// Both folders hold an a.txt, so a lookup by name alone would succeed after the exchange. Content
// and stamp tell the two files apart.
class replaced_folder : public ::testing::TestWithParam<replaced_case> {
protected:
    void SetUp() override {
        ASSERT_FALSE(tree.root().empty());
        tree.make_dir("c/work/sub");
        tree.write("c/work/sub/a.txt", "listed\r\n");
        tree.make_dir("c/other");
        tree.write("c/other/a.txt", "other\r\n");
        // The other file is the older, so that an update would copy it.
        tree.set_mtime("c/work/sub/a.txt", STAMP);
        tree.set_mtime("c/other/a.txt", STAMP - 86400);
    }
    scratch_tree tree;
};

// Lists SUB, exchanges the folder between selection and batch, and then checks both files on disk
// as well as the output.
TEST_P(replaced_folder, batch_acts_on_nothing) {
    const replaced_case& c = GetParam();
    batch_request request;
    request.key = c.key;
    request.selected = {"A.TXT"};
    request.input = c.input;
    if (c.listing == listed_by::folder_pattern) {
        request.pattern = "SUB\\*.*";
    } else {
        // Runs in the child after the machine has started, so the request's default pattern lists
        // SUB. The exit code 93 would show in result.ended and fail the test there.
        request.before_scan = [] {
            if (dos_change_dir("SUB") != 0) _exit(93);
        };
    }
    const std::string sub = tree.path("c/work/sub");
    const std::string other = tree.path("c/other");
    const replaced_by replacement = c.replacement;
    // The values are captured by copy and used in the child, between the marking of A.TXT and the
    // batch.
    request.after_scan = [=] {
        // The listed folder has to move first: a rename onto a folder that still holds a file
        // fails, and so does a symlink onto an existing name. A process whose current directory is
        // the folder stays in it under its new name.
        if (rename(sub.c_str(), (sub + ".gone").c_str()) != 0) _exit(94);
        const int put = replacement == replaced_by::folder ? rename(other.c_str(), sub.c_str())
                                                           : symlink(other.c_str(), sub.c_str());
        if (put != 0) _exit(95);
    };
    const batch_result result = run_batch(tree, request);
    // This also shows that the hooks did their work, since each of their failures ends the child
    // with a code of its own, 93 to 95.
    EXPECT_EQ(result.ended, "exit 0") << result.errors;
    // A moved folder takes its file along to the listed path; behind a link the file is still
    // found under c/other.
    const std::string other_now = replacement == replaced_by::folder ? "c/work/sub/a.txt" : "c/other/a.txt";
    const tree_state after = snapshot(tree.root());
    // The other folder's file: there, whole, its mode and stamp as they were.
    ASSERT_TRUE(after.count(other_now)) << describe(after);
    EXPECT_EQ(after.at(other_now).content, "other\r\n");
    EXPECT_EQ(after.at(other_now).mode, 0644u);
    // The snapshot counts nanoseconds: 992514030 seconds become 992514030000000000, which fits a
    // long long.
    EXPECT_EQ(after.at(other_now).mtime_ns, (STAMP - 86400) * 1000000000LL);
    EXPECT_EQ(after.at(other_now).dosattrib, "");
    // Nothing of it was shown or copied.
    EXPECT_EQ(result.output.find("other\r\n"), std::string::npos) << support::visible(result.output);
    // The copy and update rows type B: as their target, so a file copied by mistake would appear
    // here.
    EXPECT_FALSE(after.count("b/a.txt")) << describe(after);
    // The listed file, in the folder renamed away, is untouched as well.
    ASSERT_TRUE(after.count("c/work/sub.gone/a.txt")) << describe(after);
    EXPECT_EQ(after.at("c/work/sub.gone/a.txt").content, "listed\r\n");
    // An attribute batch that still reached the listed file through its old folder would show in
    // this mode.
    EXPECT_EQ(after.at("c/work/sub.gone/a.txt").mode, 0644u);
}

// Five commands, each with both ways of listing and both replacements, give 20 rows. A new command
// needs four rows to keep the table complete.
const replaced_case CASES[] = {
    {"delete", 'd', "\ny\r", listed_by::current_folder, replaced_by::folder},
    {"type", 't', "\ny\r", listed_by::current_folder, replaced_by::folder},
    {"copy", 'c', "B:\ny\r", listed_by::current_folder, replaced_by::folder},
    {"update", 'u', "B:\ny\r", listed_by::current_folder, replaced_by::folder},
    {"attributes", 'a', "01y\r", listed_by::current_folder, replaced_by::folder},
    {"delete_link", 'd', "\ny\r", listed_by::current_folder, replaced_by::link},
    {"type_link", 't', "\ny\r", listed_by::current_folder, replaced_by::link},
    {"copy_link", 'c', "B:\ny\r", listed_by::current_folder, replaced_by::link},
    {"update_link", 'u', "B:\ny\r", listed_by::current_folder, replaced_by::link},
    {"attributes_link", 'a', "01y\r", listed_by::current_folder, replaced_by::link},
    {"pattern_delete", 'd', "\ny\r", listed_by::folder_pattern, replaced_by::folder},
    {"pattern_type", 't', "\ny\r", listed_by::folder_pattern, replaced_by::folder},
    {"pattern_copy", 'c', "B:\ny\r", listed_by::folder_pattern, replaced_by::folder},
    {"pattern_update", 'u', "B:\ny\r", listed_by::folder_pattern, replaced_by::folder},
    {"pattern_attributes", 'a', "01y\r", listed_by::folder_pattern, replaced_by::folder},
    {"pattern_delete_link", 'd', "\ny\r", listed_by::folder_pattern, replaced_by::link},
    {"pattern_type_link", 't', "\ny\r", listed_by::folder_pattern, replaced_by::link},
    {"pattern_copy_link", 'c', "B:\ny\r", listed_by::folder_pattern, replaced_by::link},
    {"pattern_update_link", 'u', "B:\ny\r", listed_by::folder_pattern, replaced_by::link},
    {"pattern_attributes_link", 'a', "01y\r", listed_by::folder_pattern, replaced_by::link},
};

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(commands, replaced_folder, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
