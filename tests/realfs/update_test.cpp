// The update batch ("u") on real files: each source looked up beside the
// target, the verdict on the two stamps, and the copy handed to tovacmd.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/dos.h"
#include "host_fs/for_tests.h"
#include "host_fs/scan.h"
#include "naming/code_page.h"
#include "naming/names.h"
#include "realfs/batch_texts.h"
#include "realfs/realfs_fixture.h"
#include "support/process.h"

using namespace realfs;

namespace {

// 2001-06-15 10:20:30 UTC: an even second, mid-morning wherever the tests run.
constexpr long long STAMP = 992600430;
constexpr long long DAY = 86400;

const std::string SOURCE_TEXT = "fresh copy\r\n";
const std::string OLD_TEXT = "old copy\r\n";

const std::string DONE = END + END;
const std::string FAILED = "\a" + FAILURE_TEXT + END;
// tovacmd's own report of a COPY, as DOS's COPY words it.
const std::string ONE_COPIED = "        1 file(s) copied" + END;
const std::string NONE_COPIED = "        0 file(s) copied" + END;

// "Copy it!", the copy command in white and what the interpreter showed.
std::string copied_by_tovacmd(const std::string& command, const std::string& shown = ONE_COPIED) {
    return copied(command) + shown;
}

class update_batch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(tree.root().empty()); }

    void source(const std::string& relative, long long mtime = STAMP) {
        tree.write(relative, SOURCE_TEXT);
        tree.set_mtime(relative, mtime);
    }
    void old_copy(const std::string& relative, long long mtime) {
        tree.write(relative, OLD_TEXT);
        tree.set_mtime(relative, mtime);
    }

    batch_result run(const std::vector<std::string>& selected, const std::string& input,
                     const std::function<void()>& before_scan = {}, const std::function<void()>& after_scan = {},
                     const std::string& comspec = {}) {
        expected = snapshot(tree.root());
        batch_request request;
        request.comspec = comspec;
        request.key = 'u';
        request.selected = selected;
        request.input = input;
        request.before_scan = before_scan;
        request.after_scan = after_scan;
        batch_result result = run_batch(tree, request);
        after = snapshot(tree.root());
        return result;
    }

    // The target holds the source's bytes and stamp under this host name;
    // mode and stored attributes are the interpreter's to choose.
    void expect_copy_at(const std::string& target, const std::string& from) {
        ASSERT_TRUE(after.count(target)) << target << " was not written\n" << describe(after);
        entry_state& e = expected[target];
        e.kind = 'f';
        e.content = expected.at(from).content;
        e.size = expected.at(from).size;
        e.mtime_ns = expected.at(from).mtime_ns;
        e.mode = after.at(target).mode;
        e.dosattrib = after.at(target).dosattrib;
    }

    scratch_tree tree;
    tree_state expected;
    tree_state after;
};

struct verdict_case {
    const char* label;
    bool target_there;
    long long source_mtime;
    long long target_mtime;
    bool copies;
};

void PrintTo(const verdict_case& c, std::ostream* os) { *os << c.label; }

class update_verdict : public update_batch, public ::testing::WithParamInterface<verdict_case> {};

TEST_P(update_verdict, copies_only_where_the_target_is_absent_or_older) {
    const verdict_case& c = GetParam();
    source("c/work/read.me", c.source_mtime);
    if (c.target_there) old_copy("b/read.me", c.target_mtime);

    const batch_result result = run({"READ.ME"}, "B:\ny\r");

    std::string verdict = c.target_there ? ALREADY + (c.copies ? OLDER : NEWER) : NOT_THERE;
    if (c.copies) verdict += copied_by_tovacmd("copy READ.ME  B:READ.ME");
    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({"READ.ME"}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  READ.ME  B:", 'y') + verdict + DONE + closing());
    if (c.copies) expect_copy_at("b/read.me", "c/work/read.me");
    EXPECT_TREE(after, expected);
}

INSTANTIATE_TEST_SUITE_P(stamps, update_verdict,
                         ::testing::Values(verdict_case{"target_absent", false, STAMP, 0, true},
                                           verdict_case{"target_a_day_older", true, STAMP, STAMP - DAY, true},
                                           verdict_case{"same_date_two_seconds_earlier", true, STAMP, STAMP - 2, true},
                                           verdict_case{"same_stamp", true, STAMP, STAMP, false},
                                           // DOS stamps count two seconds: a target one second older on the
                                           // host has the same stamp.
                                           verdict_case{"same_two_second_step", true, STAMP + 1, STAMP, false},
                                           verdict_case{"target_a_minute_newer", true, STAMP, STAMP + 60, false},
                                           verdict_case{"target_a_day_newer", true, STAMP, STAMP + DAY, false}),
                         [](const ::testing::TestParamInfo<verdict_case>& info) {
                             return std::string(info.param.label);
                         });

// A newer target that takes the older one's place after the verdict, as
// the interpreter starts (a COMSPEC wrapper puts it there), is not
// overwritten by the older source: the copy acts on the target judged
// older, or on none.
TEST_F(update_batch, a_newer_target_arriving_after_the_verdict_is_left_alone) {
    source("c/work/read.me");
    old_copy("b/read.me", STAMP - DAY);
    const std::string wrapper = tree.path("wrapper.sh");
    tree.write("wrapper.sh", "#!/bin/sh\nprintf 'newer\\r\\n' > '" + tree.path("b/new.tmp") + "'\ntouch -d @" +
                                 std::to_string(STAMP + DAY) + " '" + tree.path("b/new.tmp") + "'\nmv -f '" +
                                 tree.path("b/new.tmp") + "' '" + tree.path("b/read.me") + "'\nexec '" + TOVACMD_PATH +
                                 "' \"$@\"\n");
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);

    const batch_result result = run({"READ.ME"}, "B:\ny\r", {}, {}, wrapper);

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_NE(result.output.find(ALREADY + OLDER), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(NONE_COPIED), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(FAILED), std::string::npos) << result.output;
    EXPECT_EQ(tree.read("b/read.me"), "newer\r\n") << "the newer target was overwritten";
}

TEST_F(update_batch, hidden_target_is_found_and_compared) {
    if (!tree.keeps_xattrs()) GTEST_SKIP() << "no file system here keeps user extended attributes";
    source("c/work/read.me");
    old_copy("b/read.me", STAMP + 60);
    tree.set_dosattrib("b/read.me", "0x22");
    ASSERT_EQ(tree.dos_attr("b/read.me"), 0x22);

    const batch_result result = run({"READ.ME"}, "B:\ny\r");

    EXPECT_EQ(result.ended, "exit 0");
    EXPECT_BYTES(result.output, batch_head({"READ.ME"}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  READ.ME  B:", 'y') + ALREADY + NEWER + DONE + closing());
    EXPECT_TREE(after, expected);
}

// 'B:' is the current directory of drive B:, and stays unextended.
TEST_F(update_batch, drive_target_is_its_current_directory) {
    tree.make_dir("b/save");
    source("c/work/a.txt");
    source("c/work/b.txt");
    // In B:'s root the file would count as newer.
    old_copy("b/a.txt", STAMP + DAY);

    const batch_result result = run({"A.TXT", "B.TXT"}, "B:\nyy\r", [] {
        if (dos_change_dir("B:\\SAVE") != 0) _exit(92);
    });

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({"A.TXT", "B.TXT"}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  A.TXT  B:", 'y') + NOT_THERE +
                                    copied_by_tovacmd("copy A.TXT  B:A.TXT") + DONE +
                                    shown_and_asked("update  B.TXT  B:", 'y') + NOT_THERE +
                                    copied_by_tovacmd("copy B.TXT  B:B.TXT") + DONE + closing());
    expect_copy_at("b/save/a.txt", "c/work/a.txt");
    expect_copy_at("b/save/b.txt", "c/work/b.txt");
    EXPECT_TREE(after, expected);
}

// "\" is the root of the current drive, and stays unextended.
TEST_F(update_batch, root_target_is_the_drive_root) {
    source("c/work/a.txt");
    source("c/work/b.txt");
    old_copy("c/b.txt", STAMP - DAY);

    const batch_result result = run({"A.TXT", "B.TXT"}, "\\\nyy\r");

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({"A.TXT", "B.TXT"}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  A.TXT  \\", 'y') + NOT_THERE +
                                    copied_by_tovacmd("copy A.TXT  \\A.TXT") + DONE +
                                    shown_and_asked("update  B.TXT  \\", 'y') + ALREADY + OLDER +
                                    copied_by_tovacmd("copy B.TXT  \\B.TXT") + DONE + closing());
    expect_copy_at("c/a.txt", "c/work/a.txt");
    expect_copy_at("c/b.txt", "c/work/b.txt");
    EXPECT_TREE(after, expected);
}

// 'SAVE' is a directory below the current one; the first copy extends the
// typed target, and the later composed lines show it so.
TEST_F(update_batch, subdirectory_target_is_extended_for_later_files) {
    tree.make_dir("c/work/save");
    source("c/work/a.txt");
    source("c/work/b.txt");
    old_copy("c/work/save/b.txt", STAMP);

    const batch_result result = run({"A.TXT", "B.TXT"}, "SAVE\nyy\r");

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({"A.TXT", "B.TXT"}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  A.TXT  SAVE", 'y') + NOT_THERE +
                                    copied_by_tovacmd("copy A.TXT  SAVE\\A.TXT") + DONE +
                                    shown_and_asked("update  B.TXT  SAVE\\", 'y') + ALREADY + NEWER + DONE + closing());
    expect_copy_at("c/work/save/a.txt", "c/work/a.txt");
    EXPECT_TREE(after, expected);
}

// The copy handed over keeps the source's host name, long or UTF-8, and
// so shows the same DOS name in the target.
TEST_F(update_batch, copy_keeps_the_host_name_of_the_source) {
    for (const std::string host : {"a very long file name.markdown", "caf\xc3\xa9.txt"}) {
        SCOPED_TRACE(host);
        source("c/work/" + host);
        const std::string alias = tree.dos_name("c/work/" + host);

        const batch_result result = run({alias}, "B:\ny\r");

        EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
        // The console shows the code page's characters in UTF-8.
        EXPECT_BYTES(result.output,
                     host_fs::utf8_from_dos(batch_head({alias}, "update") + PARAMETER_PROMPT +
                                            shown_and_asked("update  " + alias + "  B:", 'y') + NOT_THERE +
                                            copied_by_tovacmd("copy " + alias + "  B:" + alias) + DONE + closing()));
        expect_copy_at("b/" + host, "c/work/" + host);
        EXPECT_TREE(after, expected);
        EXPECT_EQ(tree.dos_name("b/" + host), alias);
        tree.remove("c/work/" + host);
        tree.remove("b/" + host);
    }
}

// An older file that holds the source's DOS name under another host name is
// the target the update compares and replaces; no second file appears.
TEST_F(update_batch, the_file_holding_the_dos_name_is_the_one_replaced) {
    const std::string host = "a very long file name.markdown";
    source("c/work/" + host);
    const std::string alias = tree.dos_name("c/work/" + host);
    const std::string holder = host_fs::lower_text(alias);
    old_copy("b/" + holder, STAMP - DAY);
    ASSERT_EQ(tree.dos_name("b/" + holder), alias);

    const batch_result result = run({alias}, "B:\ny\r");

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({alias}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  " + alias + "  B:", 'y') + ALREADY + OLDER +
                                    copied_by_tovacmd("copy " + alias + "  B:" + alias) + DONE + closing());
    expect_copy_at("b/" + holder, "c/work/" + host);
    EXPECT_TREE(after, expected);
}

// The target folder holds the source's host name under another DOS name
// (here the source's folder gives it a later alias than the target does):
// that file is the target, compared by its stamp, and never doubled.
TEST_F(update_batch, the_file_of_the_source_host_name_is_compared_and_replaced) {
    const std::string host = "a very long file name.markdown";
    const std::string first_alias = host_fs::alias_for(host, 0);
    for (const bool target_newer : {true, false}) {
        SCOPED_TRACE(target_newer ? "newer target" : "older target");
        source("c/work/" + host);
        tree.write("c/work/" + host_fs::lower_text(first_alias), "holder");
        const std::string alias = tree.dos_name("c/work/" + host);
        old_copy("b/" + host, target_newer ? STAMP + DAY : STAMP - DAY);
        ASSERT_EQ(tree.dos_name("b/" + host), first_alias);
        ASSERT_NE(alias, first_alias);

        const batch_result result = run({alias}, "B:\ny\r");

        EXPECT_EQ(result.ended, "exit 0");
        EXPECT_EQ(result.errors, "");
        const std::string verdict = target_newer
                                        ? ALREADY + NEWER
                                        : ALREADY + OLDER + copied_by_tovacmd("copy " + alias + "  B:" + alias);
        EXPECT_BYTES(result.output, batch_head({alias}, "update") + PARAMETER_PROMPT +
                                        shown_and_asked("update  " + alias + "  B:", 'y') + verdict + DONE + closing());
        if (!target_newer) expect_copy_at("b/" + host, "c/work/" + host);
        EXPECT_TREE(after, expected);
        tree.remove("c/work/" + host);
        tree.remove("c/work/" + host_fs::lower_text(first_alias));
        tree.remove("b/" + host);
    }
}

// The copy is still handed over; tovacmd's failure and the bell follow.
TEST_F(update_batch, missing_target_directory_hands_over_the_failing_copy) {
    source("c/work/read.me");

    const batch_result result = run({"READ.ME"}, "NOWHERE\ny\r");

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output,
                 batch_head({"READ.ME"}, "update") + PARAMETER_PROMPT +
                     shown_and_asked("update  READ.ME  NOWHERE", 'y') + NOT_THERE +
                     copied_by_tovacmd("copy READ.ME  NOWHERE\\READ.ME", "Path not found" + END + NONE_COPIED) +
                     FAILED + DONE + closing());
    EXPECT_TREE(after, expected);
}

// An older target that is read-only is still judged older; the copy
// refuses it as DOS's does, and the target stays as it was.
TEST_F(update_batch, read_only_older_target_is_refused_by_the_copy) {
    source("c/work/read.me");
    old_copy("b/read.me", STAMP - DAY);
    ASSERT_EQ(chmod(tree.path("b/read.me").c_str(), 0444), 0);

    const batch_result result = run({"READ.ME"}, "B:\ny\r");

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({"READ.ME"}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  READ.ME  B:", 'y') + ALREADY + OLDER +
                                    copied_by_tovacmd("copy READ.ME  B:READ.ME", "Access denied" + END + NONE_COPIED) +
                                    FAILED + DONE + closing());
    EXPECT_TREE(after, expected);
}

// A source gone since the scan is named as not found and not copied, and
// the target is extended only by the first source that is still there.
TEST_F(update_batch, source_deleted_since_the_scan_is_named_and_skipped) {
    tree.make_dir("c/work/save");
    source("c/work/a.txt");
    source("c/work/b.txt");
    const std::string gone = tree.path("c/work/a.txt");

    const batch_result result = run({"A.TXT", "B.TXT"}, "SAVE\nyy\r", {}, [gone] {
        if (unlink(gone.c_str()) != 0) _exit(92);
    });

    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    EXPECT_BYTES(result.output, batch_head({"A.TXT", "B.TXT"}, "update") + PARAMETER_PROMPT +
                                    shown_and_asked("update  A.TXT  SAVE", 'y') +
                                    file_failure(FILE_NOT_FOUND_TEXT, "A.TXT") + DONE +
                                    shown_and_asked("update  B.TXT  SAVE", 'y') + NOT_THERE +
                                    copied_by_tovacmd("copy B.TXT  SAVE\\B.TXT") + DONE + closing());
    expected.erase("c/work/a.txt");
    expect_copy_at("c/work/save/b.txt", "c/work/b.txt");
    EXPECT_TREE(after, expected);
}

}  // namespace
