// Writes that replace a file: ">" goes through a temporary file as COPY
// does, so a failed write leaves the old file whole and says why; the
// temporary file of a copy ended by a signal is removed, one left by a
// killed process is removed by the next write in its folder; a copy keeps
// the holes of a sparse file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "support/process.h"
#include "tovacmd_fixture.h"

namespace {

constexpr rlim_t SIZE_LIMIT = 64 << 10;

class replacing_writes : public tovacmd_test {
protected:
    // Runs with a file-size limit the interpreter inherits.
    run_result run_limited(const std::string& text) {
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit limited = old;
        limited.rlim_cur = SIZE_LIMIT;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const run_result r = run(text);
        setrlimit(RLIMIT_FSIZE, &old);
        return r;
    }
};

// What writes more than fits into the ">" target.
struct overflowing_writer {
    const char* what;
    const char* command;  // "> TARGET" follows
};
const overflowing_writer WRITERS[] = {
    {"the interpreter's own TYPE", "type BIG.TXT"},
    {"a program", "spill"},
};
void PrintTo(const overflowing_writer& w, std::ostream* os) { *os << w.what; }

class overflowing_redirection : public replacing_writes, public ::testing::WithParamInterface<overflowing_writer> {
protected:
    const std::string old_content = "the old content\r\n";

    void SetUp() override {
        replacing_writes::SetUp();
        write_file("BIG.TXT", std::string(2 << 20, 'x'));
        write_script(bin + "/spill", "cat '" + path("BIG.TXT") + "'\n");
    }
    void expect_refused(const run_result& r, const std::string& old_path) {
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "Insufficient disk space\r\n");
        EXPECT_TRUE(support::read_file(old_path) == old_content) << "the old file was changed";
    }
};

TEST_P(overflowing_redirection, past_a_size_limit_the_old_file_stays_whole_and_the_failure_is_said) {
    write_file("OLD.TXT", old_content);
    expect_refused(run_limited(std::string(GetParam().command) + " > OLD.TXT"), path("OLD.TXT"));
    EXPECT_EQ(entries(), (std::set<std::string>{"BIG.TXT", "OLD.TXT"})) << "a partial file was left";
}

TEST_P(overflowing_redirection, on_a_full_disk_the_old_file_stays_whole_and_the_failure_is_said) {
    // D: a tmpfs of 1 MiB, which the 2 MiB cannot fit.
    if (mount("tmpfs", drive_d.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    }
    struct unmount_at_end {
        std::string at;
        ~unmount_at_end() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{drive_d};
    support::write_file(drive_d + "/old.txt", old_content);
    expect_refused(run(std::string(GetParam().command) + " > D:OLD.TXT"), drive_d + "/old.txt");
    EXPECT_EQ(entries("../d"), std::set<std::string>{"old.txt"}) << "a partial file was left";
}

INSTANTIATE_TEST_SUITE_P(each, overflowing_redirection, ::testing::ValuesIn(WRITERS),
                         [](const ::testing::TestParamInfo<overflowing_writer>& info) {
                             return std::to_string(info.index);
                         });

// ">" replaces its target as COPY does: what the target had stays with
// the new content, and another hard link keeps the old content.
TEST_F(replacing_writes, the_replaced_target_keeps_its_mode_and_its_other_links_the_old_content) {
    write_file("OLD.TXT", "old");
    ASSERT_EQ(chmod(path("OLD.TXT").c_str(), 0604), 0);
    ASSERT_EQ(link(path("OLD.TXT").c_str(), path("other").c_str()), 0);
    const run_result r = run("echo new> OLD.TXT");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file("OLD.TXT"), "new\r\n");
    EXPECT_EQ(read_file("other"), "old");
    struct stat st;
    ASSERT_EQ(stat(path("OLD.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Temporary files that killed writers left: removed by the next command in
// the folder once no live command holds the folder's lock, and only this
// user's, and only names of that form. A writer that lives (here a process
// holding the lock as a running command does: it may be in another pid
// namespace, or another user's) keeps its temporary file whatever its
// process id says.
TEST_F(replacing_writes, the_next_write_removes_temporaries_only_once_no_live_command_holds_the_folder) {
    write_file("A.TXT", "source");
    const std::string dead = ".tovacmd-0123456789abcdef";
    const std::string foreign = ".tovacmd-fedcba9876543210";
    const std::string unlike = ".tovacmd-0123456789abcdeX";
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    for (const std::string& name : {dead, foreign, unlike}) write_file("sub/" + name, "partial");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path("sub/" + foreign).c_str(), 65534, 65534), 0);
    }
    // A live command's claim on the folder: nothing of it is taken.
    const int held = open(path("sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    run_result r = run("copy A.TXT SUB");
    EXPECT_EQ(r.status, 0) << r.out;
    std::set<std::string> left = {dead, foreign, unlike, "A.TXT"};
    EXPECT_EQ(entries("sub"), left) << "a live command's temporary file was taken";
    // The command has ended: the next one clears what it left.
    close(held);
    r = run("copy A.TXT SUB");
    EXPECT_EQ(r.status, 0) << r.out;
    left = {unlike, "A.TXT"};
    if (geteuid() == 0) left.insert(foreign);
    EXPECT_EQ(entries("sub"), left);
}

// A file of 1 GiB that holds 1 MiB of data, copied where it could not fit
// dense: the copy is as sparse as its source.
TEST_F(replacing_writes, a_copy_keeps_the_holes_of_a_sparse_file) {
    constexpr off_t SIZE = off_t{1} << 30;
    const std::string data(1 << 20, 'd');
    const int fd = open(path("SPARSE.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, data.data(), data.size() / 2, SIZE / 3), static_cast<ssize_t>(data.size() / 2));
    ASSERT_EQ(pwrite(fd, data.data(), data.size() / 2, SIZE - 4096 * 3), static_cast<ssize_t>(data.size() / 2));
    ASSERT_EQ(ftruncate(fd, SIZE), 0);
    close(fd);
    struct stat source;
    ASSERT_EQ(stat(path("SPARSE.DAT").c_str(), &source), 0);
    ASSERT_LT(source.st_blocks * 512, 8 << 20) << "the source itself is not sparse here";
    // D: a tmpfs of 64 MiB, where a dense copy of 1 GiB cannot be written.
    if (mount("tmpfs", drive_d.c_str(), "tmpfs", 0, "size=64m") != 0) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    }
    struct unmount_at_end {
        std::string at;
        ~unmount_at_end() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{drive_d};
    const run_result r = run("copy SPARSE.DAT D:");
    EXPECT_EQ(r.status, 0) << r.out;
    struct stat copy;
    ASSERT_EQ(stat((drive_d + "/SPARSE.DAT").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, SIZE);
    EXPECT_LE(copy.st_blocks * 512, source.st_blocks * 512 + (1 << 20)) << "the holes were filled";
    // The data stands where it stood.
    const int in = open((drive_d + "/SPARSE.DAT").c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    std::string got(data.size() / 2, '\0');
    ASSERT_EQ(pread(in, got.data(), got.size(), SIZE / 3), static_cast<ssize_t>(got.size()));
    EXPECT_EQ(got, data.substr(0, got.size()));
    char zero = 1;
    ASSERT_EQ(pread(in, &zero, 1, SIZE / 2), 1);
    EXPECT_EQ(zero, 0);
    close(in);
}

// A replaced target is on disk once the command ends: its folder is synced
// after the rename that put the new file in its place (seen with strace).
TEST_F(replacing_writes, the_folder_is_synced_after_the_rename_of_a_replaced_target) {
    const int probe = std::system("strace -o /dev/null /bin/true >/dev/null 2>&1");
    if (probe != 0) GTEST_SKIP() << "strace is missing or cannot trace here (tools/deps test installs it)";
    write_file("A.TXT", "new");
    for (const std::string command : {"copy A.TXT B.TXT", "type A.TXT > B.TXT"}) {
        write_file("B.TXT", "old");
        const std::string trace = base + "/trace.txt";
        support::spawn_options spawn;
        spawn.argv = {"/usr/bin/strace", "-o", trace,  "-e", "trace=openat,renameat2,linkat,fsync",
                      TOVACMD_PATH,      "/c", command};
        spawn.search_path = true;
        // The leak check of a sanitizer build cannot run under a tracer.
        spawn.env = support::environment_with(
            {"TOVA_DRIVES=C=" + root, "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"}, {"TOVA_"});
        spawn.cwd = root;
        support::spawned child = support::spawn(spawn);
        const support::run_outcome outcome = support::finish(&child);
        ASSERT_TRUE(outcome.status && WIFEXITED(*outcome.status) && WEXITSTATUS(*outcome.status) == 0)
            << command << ": " << outcome.out;
        EXPECT_EQ(read_file("B.TXT"), "new") << command;
        // The folder's descriptor, the rename relative to it, then its sync.
        const std::string text = support::read_file(trace);
        const std::regex opened("openat\\(AT_FDCWD, \"" + root + "\", [^)]*O_DIRECTORY[^)]*\\) = (\\d+)");
        std::smatch folder;
        ASSERT_TRUE(std::regex_search(text, folder, opened)) << command << ":\n" << text;
        const std::string fd = folder[1].str();
        const size_t renamed = text.find("renameat2(" + fd + ", \".tovacmd-");
        ASSERT_NE(renamed, std::string::npos) << command << ":\n" << text;
        EXPECT_NE(text.find("fsync(" + fd + ")", renamed), std::string::npos) << command << ":\n" << text;
    }
}

}  // namespace
