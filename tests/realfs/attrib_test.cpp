// The attribute batch ("a") on real files: the two bits asked once, then
// written through the host machine into the mode bits and user.DOSATTRIB,
// every other bit kept.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dos_vocabulary/dos_types.h"
#include "realfs/batch_texts.h"
#include "realfs/realfs_fixture.h"
#include "support/process.h"

using namespace realfs;

namespace {

constexpr int KEPT_IN_XATTR = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;

class attrib_batch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tree.root().empty());
        if (!tree.keeps_xattrs()) {
            GTEST_SKIP() << "neither the temporary folder nor the build folder keeps user extended "
                            "attributes, so hidden, system and archive cannot be stored";
        }
    }

    // The file's DOS bits as the host reports them, and the stored text
    // agreeing with them where there is one.
    void expect_attributes(const std::string& relative, int attr) {
        SCOPED_TRACE(relative);
        EXPECT_EQ(tree.dos_attr(relative), attr);
        const std::string stored = after.at(relative).dosattrib;
        // Without the stored text a file reads as archive only.
        if ((attr & KEPT_IN_XATTR) != ATTR_ARCHIVE || !stored.empty()) {
            ASSERT_EQ(stored.rfind("0x", 0), 0u) << stored;
            EXPECT_EQ(static_cast<int>(std::strtoul(stored.c_str(), nullptr, 16)) & KEPT_IN_XATTR, attr & KEPT_IN_XATTR)
                << stored;
        }
    }

    // The expected tree after a change of mode to one entry; its stored
    // text is checked by expect_attributes.
    void expect_changed(const std::string& relative, mode_t mode) {
        ASSERT_TRUE(after.count(relative)) << relative;
        expected[relative].mode = mode;
        expected[relative].dosattrib = after.at(relative).dosattrib;
    }

    batch_result run(const std::vector<std::string>& selected, const std::string& input) {
        expected = snapshot(tree.root());
        batch_request request;
        request.key = 'a';
        request.selected = selected;
        request.input = input;
        batch_result result = run_batch(tree, request);
        after = snapshot(tree.root());
        return result;
    }

    scratch_tree tree;
    tree_state expected;
    tree_state after;
};

struct bits_case {
    const char* label;
    mode_t mode_before;
    const char* dosattrib_before;  // "" for none
    char hidden_key;
    char read_only_key;
    int attr_after;
    mode_t mode_after;
};

void PrintTo(const bits_case& c, std::ostream* os) { *os << c.label; }

class attrib_bits : public attrib_batch, public ::testing::WithParamInterface<bits_case> {};

TEST_P(attrib_bits, sets_hidden_and_read_only_and_keeps_the_rest) {
    const bits_case& c = GetParam();
    tree.write("c/work/read.me", "text\r\n", c.mode_before);
    if (*c.dosattrib_before) tree.set_dosattrib("c/work/read.me", c.dosattrib_before);
    tree.write("c/work/other.txt", "left alone\r\n");
    const std::string input = std::string{c.hidden_key, c.read_only_key, 'y', '\r'};

    const batch_result result = run({"READ.ME"}, input);

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({"READ.ME"}, "atrb ") + bit_prompts(c.hidden_key, c.read_only_key) +
                                    shown_and_asked("atrb   READ.ME  ", 'y') + closing());
    expect_attributes("c/work/read.me", c.attr_after);
    expect_changed("c/work/read.me", c.mode_after);
    EXPECT_TREE(after, expected);
}

INSTANTIATE_TEST_SUITE_P(
    answers, attrib_bits,
    ::testing::Values(
        // Both bits: no write bit is left, hidden is stored, archive stays.
        bits_case{"one_one_plain", 0664, "", '1', '1', ATTR_HIDDEN | ATTR_READ_ONLY | ATTR_ARCHIVE, 0444},
        // A file with a record keeps read-only there alone, as smbd does:
        // the mode stays as it was.
        bits_case{"zero_one_hidden", 0644, "0x22", '0', '1', ATTR_READ_ONLY | ATTR_ARCHIVE, 0644},
        // Neither: the owner gets the write bit back, hidden is gone.
        bits_case{"x_enter_hidden_read_only", 0444, "0x23", 'x', '\r', ATTR_ARCHIVE, 0644},
        bits_case{"one_one_system_archive", 0644, "0x24", '1', '1',
                  ATTR_SYSTEM | ATTR_ARCHIVE | ATTR_HIDDEN | ATTR_READ_ONLY, 0644},
        // A file without archive does not gain it.
        bits_case{"zero_zero_hidden_system", 0644, "0x06", '0', '0', ATTR_SYSTEM, 0644},
        bits_case{"escape_clears_read_only", 0444, "", '0', ESC, ATTR_ARCHIVE, 0644},
        bits_case{"one_zero_read_only_system", 0444, "0x05", '1', '0', ATTR_HIDDEN | ATTR_SYSTEM, 0644}),
    [](const ::testing::TestParamInfo<bits_case>& info) { return std::string(info.param.label); });

TEST_F(attrib_batch, prompts_without_a_selection_change_nothing) {
    tree.write("c/work/read.me", "text\r\n");
    tree.write("c/work/hid.txt", "hidden\r\n", 0444);
    tree.set_dosattrib("c/work/hid.txt", "0x23");

    const batch_result result = run({}, "11\r");

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_BYTES(result.output, batch_head({}, "atrb ") + bit_prompts('1', '1') + closing());
    EXPECT_TREE(after, expected);
}

// A host name beginning with "." is hidden whatever is stored; asking to
// clear it changes nothing there, and the batch goes on.
TEST_F(attrib_batch, dot_file_stays_hidden_and_the_next_file_changes) {
    tree.write("c/work/.secret", "dot\r\n");
    tree.write("c/work/zeta.txt", "zeta\r\n", 0444);
    tree.set_dosattrib("c/work/zeta.txt", "0x23");
    const std::string dot = tree.dos_name("c/work/.secret");
    ASSERT_EQ(dot.find('.'), std::string::npos) << dot;
    ASSERT_LT(dot, "ZETA.TXT");

    const batch_result result = run({dot, "ZETA.TXT"}, "00yy\r");

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_BYTES(result.output, batch_head({dot, "ZETA.TXT"}, "atrb ") + bit_prompts('0', '0') +
                                    shown_and_asked("atrb   " + dot + "  ", 'y') +
                                    shown_and_asked("atrb   ZETA.TXT  ", 'y') + closing());
    // Hidden by its name alone: whatever is stored, the host still hides it.
    EXPECT_EQ(tree.dos_attr("c/work/.secret"), ATTR_HIDDEN | ATTR_ARCHIVE);
    expected["c/work/.secret"].dosattrib = after.at("c/work/.secret").dosattrib;
    expect_attributes("c/work/zeta.txt", ATTR_ARCHIVE);
    expect_changed("c/work/zeta.txt", 0644);
    EXPECT_TREE(after, expected);
}

// ESC skips its file only; "G" applies the bits to its file and every
// later one without asking.
TEST_F(attrib_batch, escape_skips_a_file_and_g_applies_the_rest_unasked) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) tree.write(std::string("c/work/") + name, name);

    const batch_result result = run({"A.TXT", "B.TXT", "C.TXT"}, std::string("11") + ESC + "G\r");

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_BYTES(result.output, batch_head({"A.TXT", "B.TXT", "C.TXT"}, "atrb ") + bit_prompts('1', '1') +
                                    shown_and_asked("atrb   A.TXT  ", ESC) + shown_and_asked("atrb   B.TXT  ", 'G') +
                                    shown_only("atrb   C.TXT  ") + closing());
    expect_attributes("c/work/a.txt", ATTR_ARCHIVE);
    expect_attributes("c/work/b.txt", ATTR_HIDDEN | ATTR_READ_ONLY | ATTR_ARCHIVE);
    expect_attributes("c/work/c.txt", ATTR_HIDDEN | ATTR_READ_ONLY | ATTR_ARCHIVE);
    expect_changed("c/work/b.txt", 0444);
    expect_changed("c/work/c.txt", 0444);
    EXPECT_TREE(after, expected);
}

// The directory bit goes back with the word, and DOS refuses a set that
// names it: the directory keeps its attributes, the refusal is said and
// the batch goes on.
TEST_F(attrib_batch, selected_directory_is_refused_and_the_batch_goes_on) {
    tree.make_dir("c/work/sub");
    tree.write("c/work/z.txt", "z\r\n");

    const batch_result result = run({"SUB", "Z.TXT"}, "11yy\r");

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_BYTES(result.output, batch_head({"SUB", "Z.TXT"}, "atrb ") + bit_prompts('1', '1') +
                                    shown_and_asked("atrb   SUB  ", 'y') + file_failure(ACCESS_DENIED_TEXT, "SUB") +
                                    shown_and_asked("atrb   Z.TXT  ", 'y') + closing());
    EXPECT_EQ(tree.dos_attr("c/work/sub"), 0x10);
    expect_attributes("c/work/z.txt", ATTR_HIDDEN | ATTR_READ_ONLY | ATTR_ARCHIVE);
    expect_changed("c/work/z.txt", 0444);
    EXPECT_TREE(after, expected);
}

// A file deleted since the listing is named as not found; the next file
// still changes.
TEST_F(attrib_batch, file_gone_since_the_scan_is_named_and_the_batch_goes_on) {
    tree.write("c/work/a.txt", "a\r\n");
    tree.write("c/work/b.txt", "b\r\n");
    const std::string gone = tree.path("c/work/a.txt");
    expected = snapshot(tree.root());
    batch_request request;
    request.key = 'a';
    request.selected = {"A.TXT", "B.TXT"};
    request.input = "01yy\r";
    request.after_scan = [gone] {
        if (unlink(gone.c_str()) != 0) _exit(92);
    };

    const batch_result result = run_batch(tree, request);
    after = snapshot(tree.root());

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_EQ(result.errors, "");
    EXPECT_BYTES(result.output, batch_head({"A.TXT", "B.TXT"}, "atrb ") + bit_prompts('0', '1') +
                                    shown_and_asked("atrb   A.TXT  ", 'y') +
                                    file_failure(FILE_NOT_FOUND_TEXT, "A.TXT") +
                                    shown_and_asked("atrb   B.TXT  ", 'y') + closing());
    expected.erase("c/work/a.txt");
    expect_attributes("c/work/b.txt", ATTR_READ_ONLY | ATTR_ARCHIVE);
    expect_changed("c/work/b.txt", 0444);
    EXPECT_TREE(after, expected);
}

// Makes dir a read-only bind mount of itself in a mount namespace of this
// process's own, so nothing outside it sees the change.
bool mount_read_only_here(const std::string& dir) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool can_mount_read_only(const std::string& dir) {
    const pid_t child = fork();
    if (child == 0) _exit(mount_read_only_here(dir) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// On a read-only file system every change is refused: each file is named
// as denied, keeps its attributes, and the batch goes on to the next.
TEST_F(attrib_batch, read_only_file_system_is_said_for_each_file) {
    tree.write("c/work/a.txt", "a\r\n");
    tree.write("c/work/b.txt", "b\r\n", 0444);
    const std::string work = tree.path("c/work");
    if (!can_mount_read_only(work)) {
        GTEST_SKIP() << "no read-only bind mount can be made here (needs CAP_SYS_ADMIN for a mount namespace)";
    }
    expected = snapshot(tree.root());
    batch_request request;
    request.key = 'a';
    request.selected = {"A.TXT", "B.TXT"};
    request.input = "10g\r";
    request.before_scan = [work] {
        if (!mount_read_only_here(work)) _exit(93);
    };

    const batch_result result = run_batch(tree, request);
    after = snapshot(tree.root());

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_BYTES(result.output, batch_head({"A.TXT", "B.TXT"}, "atrb ") + bit_prompts('1', '0') +
                                    shown_and_asked("atrb   A.TXT  ", 'g') + file_failure(ACCESS_DENIED_TEXT, "A.TXT") +
                                    shown_only("atrb   B.TXT  ") + file_failure(ACCESS_DENIED_TEXT, "B.TXT") +
                                    closing());
    EXPECT_EQ(tree.dos_attr("c/work/a.txt"), ATTR_ARCHIVE);
    EXPECT_EQ(tree.dos_attr("c/work/b.txt"), ATTR_READ_ONLY | ATTR_ARCHIVE);
    EXPECT_TREE(after, expected);
}

}  // namespace
