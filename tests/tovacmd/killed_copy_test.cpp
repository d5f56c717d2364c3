// A copy onto a file system that gives no unnamed temporary files (NTFS
// through ntfs-3g, started by the test) writes a named one beside its
// target. Ended by any signal that can be caught (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, SIGUSR1 here) the interpreter removes it;
// killed outright it cannot, and the next write in that folder does, once
// the killed process's claim on the folder is gone. The old target stays
// whole throughout.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "support/process.h"
#include "tovacmd_fixture.h"

namespace {

constexpr size_t SOURCE_SIZE = size_t{128} << 20;
constexpr off_t UNDER_WAY = off_t{1} << 20;
constexpr long long WAIT_MS = 20000;

class killed_copy : public tovacmd_test, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        const std::string why = mount_ntfs_on_d("400M");
        if (!why.empty()) GTEST_SKIP() << why;
        support::write_file(drive_d + "/big.dat", old_target);
        write_file("BIG.DAT", std::string(SOURCE_SIZE, 'n'));
    }

    // The temporary files in D:'s root, and the size of the first.
    std::set<std::string> temporaries(off_t* size = nullptr) {
        std::set<std::string> found;
        for (const std::string& name : entries("../d")) {
            if (name.rfind(".tovacmd-", 0) != 0) continue;
            found.insert(name);
            struct stat st;
            if (size != nullptr && stat((drive_d + "/" + name).c_str(), &st) == 0) *size = st.st_size;
        }
        return found;
    }

    // Starts the copy and ends it by the signal once it is well under way.
    void copy_and_kill(int sig) {
        running_child child = start({"/c", "copy BIG.DAT D:"});
        const long long deadline = support::now_ms() + WAIT_MS;
        off_t size = 0;
        while (support::now_ms() < deadline && (temporaries(&size).empty() || size < UNDER_WAY)) {
        }
        ASSERT_GE(size, UNDER_WAY) << "the copy was not seen writing its temporary file";
        ASSERT_EQ(kill(child.pid, sig), 0);
        const run_result r = finish(&child);
        EXPECT_EQ(r.signal, sig) << "the interpreter did not end by the signal: " << r.out;
        EXPECT_TRUE(support::read_file(drive_d + "/big.dat") == old_target) << "the old target was changed";
    }

    const std::string old_target = std::string(100000, 'O');
};

TEST_P(killed_copy, a_terminating_signal_removes_the_temporary_file) {
    copy_and_kill(GetParam());
    EXPECT_EQ(temporaries(), std::set<std::string>{});
    EXPECT_EQ(entries("../d"), std::set<std::string>{"big.dat"});
}

INSTANTIATE_TEST_SUITE_P(each, killed_copy, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "signal_" + std::to_string(info.param);
                         });

TEST_F(killed_copy, one_left_by_a_kill_is_removed_by_the_next_write_in_its_folder) {
    copy_and_kill(SIGKILL);
    ASSERT_EQ(temporaries().size(), 1u) << "a killed copy leaves its temporary file on this file system";
    write_file("SMALL.TXT", "small");
    const run_result r = run("copy SMALL.TXT D:");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(temporaries(), std::set<std::string>{});
    EXPECT_EQ(entries("../d"), (std::set<std::string>{"SMALL.TXT", "big.dat"}));
}

}  // namespace
