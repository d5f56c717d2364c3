// DEL and REN on an NTFS volume through ntfs-3g (started by the test),
// whose renames cannot refuse to replace: DEL still frees a full volume,
// one with no room left for a folder or a file, checking the file it
// deletes; and REN and DEL ended by a signal leave every file under a name
// it had and nothing of the interpreter's once the next command has run.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>

#include "support/process.h"
#include "tovacmd_fixture.h"

namespace {

class ntfs_acts : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        const std::string why = mount_ntfs_on_d("20M");
        if (!why.empty()) GTEST_SKIP() << why;
    }
    std::string on_d(const std::string& name) const { return drive_d + "/" + name; }
};

// The volume filled to its last cluster and its last file record.
TEST_F(ntfs_acts, del_frees_a_full_volume) {
    support::write_file(on_d("keep.txt"), "keep");
    support::write_file(on_d("gone.txt"), "gone");
    {
        std::ofstream fill(on_d("fill.dat"), std::ios::binary);
        const std::string block(1 << 16, 'f');
        while (fill.write(block.data(), block.size())) {
        }
    }
    for (int i = 0; i < 10000; ++i) {
        std::ofstream empty(on_d("e" + std::to_string(i)));
        if (!empty) break;
    }
    ASSERT_NE(mkdir(on_d("probe").c_str(), 0755), 0) << "the volume still had room for a folder";
    run_options options;
    options.extra_env = {"TOVA_DRIVES=C=" + drive_d};
    options.cwd = "../d";
    const run_result r = run_args({"/c", "del gone.txt"}, options);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(access(on_d("gone.txt").c_str(), F_OK), -1) << "nothing was deleted: " << r.out;
    EXPECT_EQ(support::read_file(on_d("keep.txt")), "keep");
    for (const std::string& name : entries("../d")) EXPECT_NE(name.rfind(".tovacmd-", 0), 0u) << name;
}

// A few runs of each signal, as on a local disk (interrupted_acts_test.cpp).
TEST_F(ntfs_acts, ren_and_del_ended_by_a_signal_hide_no_file) {
    constexpr int FILES = 300;
    constexpr int RUNS_PER_SIGNAL = 4;
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> delay_ms(0, 80);
    run_options options;
    options.extra_env = {"TOVA_DRIVES=C=" + drive_d};
    options.cwd = "../d";
    int cut = 0;
    for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGKILL}) {
        for (int run_index = 0; run_index < RUNS_PER_SIGNAL; ++run_index) {
            const bool del = run_index % 2 == 1;
            for (const std::string& name : entries("../d")) remove(on_d(name).c_str());
            for (int i = 0; i < FILES; ++i)
                support::write_file(on_d("f" + std::to_string(i) + ".txt"), std::to_string(i));
            running_child child = start({"/c", del ? "del *.TXT" : "ren *.TXT *.BAK"}, options);
            support::sleep_ms(delay_ms(random));
            kill(child.pid, sig);
            const run_result r = finish(&child);
            if (r.signal == sig) ++cut;
            run_args({"/c", "echo next"}, options);
            const std::set<std::string> seen = entries("../d");
            for (const std::string& name : seen) {
                ASSERT_NE(name.rfind(".tovacmd-", 0), 0u) << strsignal(sig) << " run " << run_index << ": " << name;
            }
            for (int i = 0; i < FILES; ++i) {
                const std::string stem = "f" + std::to_string(i);
                const bool as_txt = seen.count(stem + ".txt") != 0;
                const bool as_bak = seen.count(stem + ".bak") != 0;
                ASSERT_FALSE(as_txt && as_bak) << stem;
                ASSERT_TRUE(del || as_txt || as_bak)
                    << strsignal(sig) << " run " << run_index << ": " << stem << " lost";
                if (as_txt || as_bak) {
                    ASSERT_EQ(support::read_file(on_d(stem + (as_txt ? ".txt" : ".bak"))), std::to_string(i));
                }
            }
        }
    }
    EXPECT_GT(cut, 0) << "no run was ended by its signal";
}

// A copy running in another pid namespace (a container) writes its named
// temporary file here; a command of this namespace in the same folder
// leaves it alone, and the copy ends whole.
TEST_F(ntfs_acts, a_live_copy_in_another_pid_namespace_keeps_its_temporary_file) {
    if (std::system("/usr/bin/unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no new pid namespace can be made here (unshare, util-linux, as root)";
    }
    const std::string big(size_t{12} << 20, 'b');
    write_file("BIG.DAT", big);
    write_file("A.TXT", "small");
    run_options inside;
    // Its process id there is one that no process of this namespace has.
    inside.run_under = {"/usr/bin/unshare",
                        "--pid",
                        "--fork",
                        "--mount-proc",
                        "/bin/sh",
                        "-c",
                        "echo 4000000 > /proc/sys/kernel/ns_last_pid; \"$0\" \"$@\""};
    running_child copy = start({"/c", "copy BIG.DAT D:"}, inside);
    const long long deadline = support::now_ms() + 20000;
    bool seen = false;
    while (!seen && support::now_ms() < deadline) {
        for (const std::string& name : entries("../d")) seen = seen || name.rfind(".tovacmd-", 0) == 0;
    }
    ASSERT_TRUE(seen) << "the copy's temporary file never showed";
    const run_result other = run("copy A.TXT D:");
    EXPECT_EQ(other.status, 0) << other.out;
    const run_result r = finish(&copy);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(support::read_file(on_d("BIG.DAT")) == big) << "the big copy is not whole";
    EXPECT_EQ(support::read_file(on_d("A.TXT")), "small");
}

}  // namespace
