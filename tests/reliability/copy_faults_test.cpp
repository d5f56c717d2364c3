// A copy that cannot finish, because the target's file system fills up,
// the file-size limit is reached, or the interpreter is killed halfway:
// the old target stays whole, no partial file is left, and the failure is
// reported.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>

#include "reliability/reliability_fixture.h"
#include "support/process.h"
#include "support/sparse_file.h"

namespace rel {
namespace {

constexpr char DISK_FULL_TEXT[] = "Insufficient disk space";

// Bytes that differ from one offset to the next, so that any mix of two
// such files shows.
std::string pattern_bytes(size_t size, unsigned seed) {
    std::string out(size, 0);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<char>(x >> 24);
    }
    return out;
}

uint64_t free_blocks(const std::string& path) {
    struct statvfs s;
    return statvfs(path.c_str(), &s) == 0 ? s.f_bfree : 0;
}

// The children of a process, from /proc.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    DIR* proc = opendir("/proc");
    if (!proc) return out;
    while (dirent* d = readdir(proc)) {
        const pid_t pid = atoi(d->d_name);
        const std::optional<support::process_stat> st = pid > 0 ? support::stat_of(pid) : std::nullopt;
        if (st && st->parent == parent) out.push_back(pid);
    }
    closedir(proc);
    return out;
}

std::string proc_text(pid_t pid, const char* what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// Bytes the process has written so far.
long long written_by(pid_t pid) {
    const std::string io = proc_text(pid, "io");
    const size_t at = io.find("wchar:");
    return at == std::string::npos ? -1 : atoll(io.c_str() + at + 6);
}

class copy_faults : public reliability_test {
protected:
    ~copy_faults() override {
        if (mounted_) umount2(drive_d().c_str(), MNT_DETACH);
    }

    // A tmpfs of 1 MiB on drive D:; false (and nothing done) where this
    // user may not mount.
    bool mount_small_drive_d() {
        if (geteuid() != 0) return false;
        if (mount("tmpfs", drive_d().c_str(), "tmpfs", 0, "size=1m") != 0) return false;
        mounted_ = true;
        return true;
    }

    // Selects NEW.DAT, copies it to the target and answers the closing
    // key; the batch's output.
    std::string copy_new_dat(tova_process& p, const std::string& target) {
        EXPECT_TRUE(wait_listings(p, 1));
        const size_t from = p.output_size();
        p.send("\rc" + target + "\nx");
        EXPECT_TRUE(p.wait_for(CLOSING_TEXT, from, 30000)) << visible(p.output().substr(from));
        const std::string batch = p.output().substr(from);
        p.send("x");
        EXPECT_TRUE(wait_listings(p, 2));
        return batch;
    }

    void expect_reported(const std::string& batch) {
        EXPECT_NE(batch.find(DISK_FULL_TEXT), std::string::npos) << visible(batch);
        EXPECT_NE(batch.find(FAILURE_TEXT), std::string::npos) << visible(batch);
    }

    bool mounted_ = false;
};

TEST_F(copy_faults, full_file_system_keeps_the_old_target_whole) {
    if (!mount_small_drive_d()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    const std::string old_target = pattern_bytes(300 << 10, 1);
    tree.write("d/big.dat", old_target);
    tree.write("c/new.dat", pattern_bytes(2 << 20, 2));
    const uint64_t free_before = free_blocks(drive_d());

    auto p = start(options());
    const std::string batch = copy_new_dat(*p, "D:BIG.DAT");
    expect_reported(batch);
    EXPECT_TRUE(tree.read("d/big.dat") == old_target) << "the old target was changed";
    EXPECT_EQ(tree.names("d"), std::vector<std::string>{"big.dat"});
    EXPECT_EQ(free_blocks(drive_d()), free_before) << "space of a partial copy is still held";
    quit_and_expect_clean_end(*p);
}

TEST_F(copy_faults, full_file_system_leaves_no_partial_new_file) {
    if (!mount_small_drive_d()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    tree.write("c/new.dat", pattern_bytes(2 << 20, 3));
    const uint64_t free_before = free_blocks(drive_d());

    auto p = start(options());
    expect_reported(copy_new_dat(*p, "D:"));
    EXPECT_EQ(tree.names("d"), std::vector<std::string>{});
    EXPECT_EQ(free_blocks(drive_d()), free_before);
    quit_and_expect_clean_end(*p);
}

// Where no file system can be filled, a file-size limit stops the write
// the same way; the interpreter inherits it from the program.
TEST_F(copy_faults, file_size_limit_keeps_the_old_target_whole) {
    const std::string old_target = pattern_bytes(300 << 10, 4);
    tree.write("d/big.dat", old_target);
    tree.write("c/new.dat", pattern_bytes(2 << 20, 5));

    tova_options o = options();
    o.file_size_limit = 1 << 20;
    auto p = start(o);
    const std::string batch = copy_new_dat(*p, "D:BIG.DAT");
    expect_reported(batch);
    EXPECT_TRUE(tree.read("d/big.dat") == old_target) << "the old target was changed";
    EXPECT_EQ(tree.names("d"), std::vector<std::string>{"big.dat"});
    quit_and_expect_clean_end(*p);
}

// The interpreter is killed while it copies a large file over an existing
// one: the old file is still there, whole, and nothing half-written is.
TEST_F(copy_faults, killed_interpreter_keeps_the_old_target_whole) {
    constexpr long long KILL_AFTER = 16LL << 20;
    const std::string old_target = pattern_bytes(1 << 20, 6);
    tree.write("d/big.dat", old_target);
    // A large source that costs little disk: 2 GiB with a stretch of 64 KiB
    // of data every MiB and holes between, which a copy keeps, so it moves
    // the data stretch by stretch (the kill comes after an eighth).
    ASSERT_TRUE(support::write_striped_file(tree.path("c/new.dat"), off_t{2} << 30, off_t{1} << 20, 64 << 10));

    auto p = start(options());
    ASSERT_TRUE(wait_listings(*p, 1));
    const size_t from = p->output_size();
    p->send("\rcD:BIG.DAT\n");
    ASSERT_TRUE(p->wait_for(CONFIRM_TEXT, from));
    p->send("x");

    // Find the interpreter and wait until it is well into the copy.
    pid_t interpreter = 0;
    const long long deadline = now_ms() + WAIT_MS;
    while (now_ms() < deadline && interpreter == 0) {
        for (pid_t child : children_of(p->pid())) {
            if (proc_text(child, "comm") == "tovacmd\n") interpreter = child;
        }
    }
    ASSERT_NE(interpreter, 0) << "the interpreter was not seen";
    long long written = 0;
    while (now_ms() < deadline && (written = written_by(interpreter)) >= 0 && written < KILL_AFTER) {
    }
    ASSERT_GE(written, KILL_AFTER) << "the interpreter was not seen copying";
    ASSERT_EQ(kill(interpreter, SIGKILL), 0);

    ASSERT_TRUE(p->wait_for(CLOSING_TEXT, from, 30000));
    const std::string batch = p->output().substr(from);
    EXPECT_NE(batch.find(FAILURE_TEXT), std::string::npos) << visible(batch);
    p->send("x");
    ASSERT_TRUE(wait_listings(*p, 2));
    EXPECT_TRUE(tree.read("d/big.dat") == old_target) << "the old target was changed";
    EXPECT_EQ(tree.names("d"), std::vector<std::string>{"big.dat"});
    quit_and_expect_clean_end(*p);
}

}  // namespace
}  // namespace rel
