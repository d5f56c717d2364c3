// A listed file exchanged, over and over, with a link to a file outside
// every drive (renameat2 RENAME_EXCHANGE), while it is typed under the
// listing's pins: 2,000 times the way TYPE reaches it (the name looked up,
// the file opened and read) in this process, and a few hundred times
// through the interpreter itself, typed and copied. The outside file is
// never read or written; each run finds the listed file or nothing.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "host_fs/attributes.h"
#include "host_fs/drives.h"
#include "host_fs/files.h"
#include "host_fs/paths.h"
#include "host_fs/pins.h"
#include "support/exchanger.h"
#include "tovacmd/tovacmd_fixture.h"

namespace {

constexpr int RUNS = 2000;
constexpr int INTERPRETER_RUNS = 200;
const std::string INSIDE = "inside, as listed\r\n";
const std::string OUTSIDE = "SECRET from outside\r\n";


class pinned_race : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        outside = base + "/outside.txt";
        support::write_file(outside, OUTSIDE);
        write_file("a.txt", INSIDE);
        ASSERT_EQ(symlink(outside.c_str(), path("swap").c_str()), 0);
        // The machine of this process maps C: as the interpreter's does.
        setenv("TOVA_DRIVES", ("C=" + root).c_str(), 1);
        unsetenv("TOVA_CURDIRS");
        unsetenv("TOVA_PINS");
        host_fs::init_from_environment();
        // The listing of C:\ as tova makes it: A.TXT pinned to the file.
        host_fs::unpin_all();
        host_fs::entry_info info;
        ASSERT_TRUE(host_fs::stat_entry(path("a.txt"), "a.txt", &info));
        host_fs::pin_listed(root, "A.TXT", "a.txt", info);
        pins = "TOVA_PINS=" + host_fs::pins_for_child();
        struct stat st;
        ASSERT_EQ(stat(outside.c_str(), &st), 0);
        outside_mtime = st.st_mtim;
    }
    void TearDown() override {
        host_fs::unpin_all();
        unsetenv("TOVA_DRIVES");
        host_fs::init_from_environment();
        tovacmd_test::TearDown();
    }
    void expect_outside_untouched() {
        EXPECT_EQ(support::read_file(outside), OUTSIDE);
        struct stat st;
        ASSERT_EQ(stat(outside.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, outside_mtime.tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, outside_mtime.tv_nsec);
    }
    std::string outside;
    std::string pins;
    timespec outside_mtime{};
};

// TYPE's way to the file: the DOS name looked up on the machine, the host
// file opened and read whole. "" when the name finds nothing.
std::string type_through_the_machine(const std::string& dos_name) {
    const host_fs::resolved where = host_fs::resolve(dos_name);
    if (!where.exists) return "";
    const int fd = host_fs::open_entry(where.host_path, O_RDONLY);
    if (fd < 0) return "";
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

TEST_F(pinned_race, type_never_reads_a_file_swapped_in) {
    int typed = 0;
    support::exchanger swaps(path("a.txt"), path("swap"));
    for (int i = 0; i < RUNS; ++i) {
        const std::string text = type_through_the_machine("A.TXT");
        ASSERT_TRUE(text.empty() || text == INSIDE) << "run " << i << " read " << text;
        typed += text == INSIDE ? 1 : 0;
    }
    swaps.stop();
    ASSERT_FALSE(swaps.failed()) << "the exchange itself failed";
    EXPECT_GT(swaps.count(), RUNS / 10) << "the entries were hardly exchanged";
    // The race was run: the listed file was reached now and then.
    EXPECT_GT(typed, 0);
    expect_outside_untouched();
}

TEST_F(pinned_race, the_interpreter_never_types_or_copies_a_file_swapped_in) {
    run_options options;
    options.extra_env = {pins};
    int typed = 0;
    int copied = 0;
    support::exchanger swaps(path("a.txt"), path("swap"));
    for (int i = 0; i < INTERPRETER_RUNS; ++i) {
        const bool type = i % 2 == 0;
        // Each copy is judged by what it made itself.
        if (!type) remove(path("b.txt").c_str());
        const run_result r = run_args({"/c", type ? "type A.TXT" : "copy A.TXT B.TXT"}, options);
        ASSERT_EQ(r.out.find("SECRET"), std::string::npos) << "run " << i << " read the outside file";
        if (type) {
            typed += r.out == INSIDE ? 1 : 0;
        } else if (exists("b.txt")) {
            ASSERT_EQ(read_file("b.txt"), INSIDE) << "run " << i << " copied another file";
            ++copied;
        }
    }
    swaps.stop();
    ASSERT_FALSE(swaps.failed()) << "the exchange itself failed";
    EXPECT_GT(swaps.count(), INTERPRETER_RUNS) << "the entries were hardly exchanged";
    EXPECT_GT(typed + copied, 0);
    expect_outside_untouched();
}

// The open itself, in a tight loop for reading and for writing: every
// descriptor handed out for the pinned name is of the listed file.
TEST_F(pinned_race, open_entry_gives_the_pinned_file_or_nothing) {
    struct stat listed;
    ASSERT_EQ(stat(path("a.txt").c_str(), &listed), 0);
    support::exchanger swaps(path("a.txt"), path("swap"));
    int opened = 0;
    for (int i = 0; i < 20000; ++i) {
        const int fd = host_fs::open_entry(path("a.txt"), i % 2 == 0 ? O_RDONLY : O_WRONLY | O_APPEND);
        if (fd < 0) {
            ASSERT_TRUE(errno == ENOENT || errno == ELOOP) << std::strerror(errno);
            continue;
        }
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        close(fd);
        ASSERT_EQ(st.st_ino, listed.st_ino) << "open " << i << " reached another file";
        ++opened;
    }
    swaps.stop();
    ASSERT_FALSE(swaps.failed()) << "the exchange itself failed";
    EXPECT_GT(swaps.count(), 2000) << "the entries were hardly exchanged";
    EXPECT_GT(opened, 0);
    expect_outside_untouched();
}

}  // namespace
