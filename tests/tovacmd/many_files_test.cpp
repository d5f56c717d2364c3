// Commands over many files stay linear: each folder a command works in is
// read a bounded number of times, whatever the number of files, rather than
// once per file, and COPY puts its new files on disk together once, before
// it reports success, rather than one sync each. strace counts the reads of
// each folder (its opening as a directory to read), the getdents64 calls
// and the syncs, for 100 and for 400 files.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tovacmd_fixture.h"

namespace {

// Four times the files, not one more read of any folder: each is read in
// one pass, however large.
constexpr int EXTRA_READS_ALLOWED = 0;
constexpr int READS_OF_100_ALLOWED = 8;

struct folder_work {
    const char* name;
    const char* command;  // SRC and DST are folders under C:
    bool targets_exist;   // DST holds a file of each name already
    bool target_is_read;  // DST is a folder the command works in
    const char* confirm;  // the answer to a question, if any
};

const folder_work COPIES[] = {
    {"copy_to_folder", "copy SRC\\*.TXT DST", false, true, ""},
    {"copy_over_files", "copy SRC\\*.TXT DST", true, true, ""},
    {"copy_by_template", "copy SRC\\*.TXT DST\\*.BAK", false, true, ""},
};

const folder_work OTHER_WORK[] = {
    {"ren", "ren SRC\\*.TXT *.BAK", false, false, ""},
    {"del", "del SRC\\*.TXT", false, false, ""},
    {"del_all", "del SRC\\*.*", false, false, "y\n"},
    {"dir", "dir SRC", false, false, ""},
};

std::string strace_program() {
    for (const char* candidate : {"/usr/bin/strace", "/bin/strace"}) {
        if (access(candidate, X_OK) == 0) return candidate;
    }
    return {};
}

struct trace_counts {
    int source_reads = 0;
    int target_reads = 0;
    int getdents = 0;
    int syncs = 0;                      // fsync, fdatasync and syncfs
    int syncs_before_each = 0;          // renames over a file each with a sync since the one before
    int renames_over = 0;               // renames of a temporary file over a target
    bool synced_before_report = false;  // a sync came before the last write of the output
    bool reported = false;
};

// A read of the folder: its opening as a directory, not as a mere handle.
bool opens_to_read(const std::string& line, const std::string& dir) {
    return line.find("openat(") != std::string::npos && line.find("\"" + dir + "\"") != std::string::npos &&
           line.find("O_DIRECTORY") != std::string::npos && line.find("O_PATH") == std::string::npos &&
           line.find("= -1") == std::string::npos;
}

class many_files : public tovacmd_test, public ::testing::WithParamInterface<folder_work> {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        strace = strace_program();
        if (strace.empty()) GTEST_SKIP() << "strace is not installed: the folder reads cannot be counted";
        run_options probe;
        probe.run_under = {strace, "-f", "-qq", "-o", "/dev/null"};
        if (run_args({"/c", "ver"}, probe).status != 0)
            GTEST_SKIP() << "strace cannot trace here (ptrace refused): the folder reads cannot be counted";
    }

    trace_counts traced(const folder_work& work, int files) {
        const std::string src = "s" + std::to_string(files);
        const std::string dst = "d" + std::to_string(files);
        tree->make_dir("c/" + src);
        tree->make_dir("c/" + dst);
        for (int i = 0; i < files; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%04d.txt", i);
            write_file(src + "/" + name, "new");
            if (work.targets_exist) write_file(dst + "/" + name, "old");
        }
        std::string command = work.command;
        command.replace(command.find("SRC"), 3, src);
        if (const size_t at = command.find("DST"); at != std::string::npos) command.replace(at, 3, dst);
        const std::string trace = base + "/trace-" + std::to_string(files);
        run_options options;
        options.input = work.confirm;
        options.run_under = {strace, "-f",  "-qq",
                             "-o",   trace, "-s",
                             "64",   "-e",  "trace=openat,getdents64,fsync,fdatasync,syncfs,renameat,renameat2,write"};
        const run_result result = run_args({"/c", command}, options);
        EXPECT_EQ(result.status, 0) << command << "\n" << result.out;
        trace_counts counts;
        std::ifstream in(trace);
        bool synced_since_rename = false;
        for (std::string line; std::getline(in, line);) {
            const auto has = [&](const char* text) { return line.find(text) != std::string::npos; };
            if (opens_to_read(line, path(src))) ++counts.source_reads;
            if (opens_to_read(line, path(dst))) ++counts.target_reads;
            if (has("getdents64(")) ++counts.getdents;
            if ((has("fsync(") || has("fdatasync(") || has("syncfs(")) && has("= 0")) {
                ++counts.syncs;
                synced_since_rename = true;
            }
            if (has("rename") && has(".tovacmd-") && !has("RENAME_NOREPLACE") && has("= 0")) {
                ++counts.renames_over;
                if (synced_since_rename) ++counts.syncs_before_each;
                synced_since_rename = false;
            }
            // The count ends the output: the last write holds it.
            if (has("write(1,")) {
                counts.reported = true;
                counts.synced_before_report = counts.syncs > 0;
            }
        }
        return counts;
    }

    std::string strace;
};

TEST_P(many_files, each_folder_is_read_a_bounded_number_of_times) {
    const folder_work& work = GetParam();
    const trace_counts few = traced(work, 100);
    const trace_counts many = traced(work, 400);
    EXPECT_GE(few.source_reads, 1) << "the trace shows no read of the source folder";
    EXPECT_LE(few.source_reads, READS_OF_100_ALLOWED) << "source folder reads for 100 files";
    EXPECT_LE(many.source_reads, few.source_reads + EXTRA_READS_ALLOWED)
        << "source folder reads: " << few.source_reads << " for 100 files, " << many.source_reads << " for 400";
    if (work.target_is_read) {
        EXPECT_GE(few.target_reads, 1) << "the trace shows no read of the target folder";
        EXPECT_LE(few.target_reads, READS_OF_100_ALLOWED) << "target folder reads for 100 files";
        EXPECT_LE(many.target_reads, few.target_reads + EXTRA_READS_ALLOWED)
            << "target folder reads: " << few.target_reads << " for 100 files, " << many.target_reads << " for 400";
    }
    // Four times the files, at most four times the directory reading.
    EXPECT_LE(many.getdents, 4 * few.getdents)
        << "getdents64 calls: " << few.getdents << " for 100 files, " << many.getdents << " for 400";
}

// New copies: a sync or two for the command, whatever the count, and
// before the count is reported. Copies over files: each one synced before
// it replaces its file.
using many_copies = many_files;

TEST_P(many_copies, are_on_disk_before_they_are_reported) {
    const folder_work& work = GetParam();
    const trace_counts few = traced(work, 100);
    const trace_counts many = traced(work, 400);
    ASSERT_TRUE(few.reported && many.reported) << "no output";
    EXPECT_TRUE(few.synced_before_report);
    EXPECT_TRUE(many.synced_before_report);
    if (work.targets_exist) {
        EXPECT_EQ(many.renames_over, 400);
        EXPECT_EQ(many.syncs_before_each, many.renames_over) << "a replaced file not synced before its rename";
    } else {
        EXPECT_EQ(many.renames_over, 0);
        EXPECT_LE(many.syncs, 2) << "syncs for 400 new files";
        EXPECT_LE(many.syncs, few.syncs) << "syncs: " << few.syncs << " for 100 files, " << many.syncs << " for 400";
    }
}

// The process strace started: its only child.
pid_t traced_child(pid_t strace_pid) {
    std::ifstream in("/proc/" + std::to_string(strace_pid) + "/task/" + std::to_string(strace_pid) + "/children");
    pid_t child = -1;
    in >> child;
    return child;
}

// Whether the process is stopped on entering one of two system calls.
bool entering(pid_t pid, long first, long second) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    in >> number;
    return number == first || number == second;
}

// A name the target folder lacked when COPY read it, taken by another file
// just as the copy is given its name (strace holds the copy there): that
// file is never written over; COPY fails in its own words.
using copy_rival = tovacmd_test;

TEST_F(copy_rival, never_has_its_file_written_over_once_the_folder_was_read) {
    const std::string strace = strace_program();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed: the copy cannot be held at its naming";
    run_options probe;
    probe.run_under = {strace, "-f", "-qq", "-o", "/dev/null"};
    if (run_args({"/c", "ver"}, probe).status != 0)
        GTEST_SKIP() << "strace cannot trace here (ptrace refused): the copy cannot be held at its naming";
    tree->make_dir("c/src");
    tree->make_dir("c/dst");
    write_file("src/a.txt", "copied");
    run_options options;
    options.run_under = {strace,
                         "-f",
                         "-qq",
                         "-o",
                         "/dev/null",
                         "-e",
                         "trace=linkat,renameat2",
                         "-e",
                         "inject=linkat,renameat2:delay_enter=1000000"};
    running_child child = start({"/c", "copy SRC\\*.TXT DST"}, options);
    // Held at the first naming act, whichever it is.
    bool held = false;
    for (int i = 0; i < 2500 && !held; ++i) {
        const pid_t copier = traced_child(child.pid);
        held = copier > 0 && entering(copier, SYS_linkat, SYS_renameat2);
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(held) << "the copy never came to name its file";
    write_file("dst/a.txt", "rival");
    const run_result result = finish(&child);
    EXPECT_EQ(read_file("dst/a.txt"), "rival");
    EXPECT_TRUE(contains(result.out, "File creation error")) << result.out;
    EXPECT_TRUE(contains(result.out, "        0 file(s) copied")) << result.out;
    EXPECT_EQ(entries("dst"), std::set<std::string>{"a.txt"}) << "a temporary file was left";
}

std::string work_name(const ::testing::TestParamInfo<folder_work>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(copies, many_files, ::testing::ValuesIn(COPIES), work_name);
INSTANTIATE_TEST_SUITE_P(commands, many_files, ::testing::ValuesIn(OTHER_WORK), work_name);
INSTANTIATE_TEST_SUITE_P(copies, many_copies, ::testing::ValuesIn(COPIES), work_name);

// COPY of many files under a low limit of descriptors goes as far as the
// limit allows, not holding the new files open for their sync beyond it;
// where even one file cannot be opened it says so, in its own words.
TEST_F(copy_rival, many_files_under_a_low_descriptor_limit_are_all_copied_or_the_limit_is_said) {
    constexpr const char* PRLIMIT = "/usr/bin/prlimit";
    if (access(PRLIMIT, X_OK) != 0) GTEST_SKIP() << "needs " << PRLIMIT << " (util-linux) to lower the limit";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own below these limits";
#endif
    constexpr int FILES = 30;
    for (int i = 0; i < FILES; ++i) write_file("f" + std::to_string(i) + ".txt", std::to_string(i));
    for (int limit : {8, 12, 16, 20}) {
        for (const std::string& name : entries("../d")) remove((drive_d + "/" + name).c_str());
        run_options options;
        options.run_under = {PRLIMIT, "--nofile=" + std::to_string(limit)};
        const run_result r = run_args({"/c", "copy *.TXT D:"}, options);
        EXPECT_EQ(r.status, 0) << "limit " << limit << ": " << r.out;
        EXPECT_EQ(entries("../d").size(), static_cast<size_t>(FILES)) << "limit " << limit << ": " << r.out;
    }
    for (const std::string& name : entries("../d")) remove((drive_d + "/" + name).c_str());
    run_options options;
    options.run_under = {PRLIMIT, "--nofile=7"};
    const run_result r = run_args({"/c", "copy *.TXT D:"}, options);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Too many open files"), std::string::npos) << r.out;
}

}  // namespace
