// DIR: DOS's layout, patterns as DIR reads them, wide and paged listings.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "support/pty.h"
#include "support/xattr.h"
#include "tovacmd_fixture.h"

namespace {

constexpr long JAN_2_2003_04_05_06 = 1041480306;  // UTC; the child runs with TZ=UTC
constexpr long JUL_9_2021_15_30_00 = 1625844600;

// The names of the entry lines: those between the header and the summary.
std::set<std::string> listed_names(const std::string& out) {
    const std::vector<std::string> lines = output_lines(out);
    std::set<std::string> names;
    for (size_t i = 4; i + 1 < lines.size(); ++i) {
        std::string base = lines[i].substr(0, 8);
        std::string ext = lines[i].substr(9, 3);
        base.erase(base.find_last_not_of(' ') + 1);
        ext.erase(ext.find_last_not_of(' ') + 1);
        names.insert(ext.empty() ? base : base + "." + ext);
    }
    return names;
}

class dir_command : public tovacmd_test {
protected:
    // "dir /p" over 30 files reading keys from term, started and waiting at
    // its first prompt.
    void start_paged_on(const support::pty& term, running_child* child) {
        for (int i = 0; i < 30; ++i) {
            write_file("f" + std::to_string(i) + ".txt", "x");
        }
        ASSERT_TRUE(term.usable());
        run_options options;
        options.terminal = term.name;
        *child = start({"/c", "dir /p"}, options);
        std::string before_key;
        ASSERT_TRUE(read_until(child, "Strike a key when ready . . . ", &before_key)) << before_key;
    }
};

TEST_F(dir_command, lists_in_dos_layout) {
    write_file("readme.txt", "hello\n");
    write_file("big.dat", std::string(1234567, 'x'));
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    set_mtime("readme.txt", JAN_2_2003_04_05_06);
    set_mtime("big.dat", JUL_9_2021_15_30_00);
    set_mtime("sub", JUL_9_2021_15_30_00);

    const run_result result = run("dir");
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = output_lines(result.out);
    ASSERT_EQ(lines.size(), 8u) << result.out;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " Volume in drive C has no label");
    EXPECT_EQ(lines[2], " Directory of C:\\");
    EXPECT_EQ(lines[3], "");
    const std::set<std::string> entry_lines(lines.begin() + 4, lines.begin() + 7);
    EXPECT_EQ(entry_lines, (std::set<std::string>{
                               "README   TXT         6   1-02-03   4:05a",
                               "BIG      DAT   1234567   7-09-21   3:30p",
                               "SUB          <DIR>       7-09-21   3:30p",
                           }));
    EXPECT_EQ(lines[7].rfind("        3 file(s) ", 0), 0u) << lines[7];
    EXPECT_TRUE(lines[7].size() > 29 && lines[7].substr(lines[7].size() - 11) == " bytes free") << lines[7];
    EXPECT_TRUE(contains(result.out, "\r\n") && result.out.size() >= 2 &&
                result.out.substr(result.out.size() - 2) == "\r\n");
}

TEST_F(dir_command, names_the_drive_label_and_the_directory) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    write_file("sub/inner.txt", "x");
    const run_result in_sub = run("dir sub");
    EXPECT_EQ(in_sub.status, 0);
    const std::vector<std::string> lines = output_lines(in_sub.out);
    ASSERT_GE(lines.size(), 8u) << in_sub.out;
    EXPECT_EQ(lines[2], " Directory of C:\\SUB");
    EXPECT_EQ(lines[4].substr(0, 18), ".            <DIR>");
    EXPECT_EQ(lines[5].substr(0, 18), "..           <DIR>");
    EXPECT_EQ(listed_names(in_sub.out), (std::set<std::string>{".", "..", "INNER.TXT"}));

    const run_result on_d = run("dir d:");
    EXPECT_EQ(output_lines(on_d.out)[1], " Volume in drive D is BACKUP");
    EXPECT_EQ(output_lines(on_d.out)[2], " Directory of D:\\");
}

// A label reaches the output with only the characters a label may hold.
TEST_F(dir_command, a_label_with_control_characters_is_printed_plain) {
    write_file("a.txt", "x");
    run_options options;
    options.extra_env = {"TOVA_DRIVES=C=" + root + "=\x1b[31mR\a\r\nZ"};
    const run_result r = run_args({"/c", "dir"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(output_lines(r.out)[1], " Volume in drive C is __31MR___Z");
}

TEST_F(dir_command, reads_patterns_as_dir_does) {
    for (const char* name : {"a.txt", "b.txt", "c.doc", "readme", "readme.md"}) {
        write_file(name, "x");
    }
    struct pattern_case {
        const char* line;
        std::set<std::string> names;
    };
    const pattern_case cases[] = {
        {"dir *.txt", {"A.TXT", "B.TXT"}},
        {"dir readme", {"README", "README.MD"}},
        {"dir .txt", {"A.TXT", "B.TXT"}},
        {"dir c.doc", {"C.DOC"}},
        {"dir", {"A.TXT", "B.TXT", "C.DOC", "README", "README.MD"}},
        {"dir C:\\?.*", {"A.TXT", "B.TXT", "C.DOC"}},
        // A dot at the end: no extension, as DOS reads "NAME." and "*.".
        {"dir *.", {"README"}},
        {"dir readme.", {"README"}},
        {"dir C:\\*.", {"README"}},
    };
    for (const pattern_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 0) << c.line;
        EXPECT_EQ(listed_names(result.out), c.names) << c.line << "\n" << result.out;
    }
}

TEST_F(dir_command, leaves_out_hidden_and_system_entries) {
    write_file("shown.txt", "x");
    write_file(".secret", "x");
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    const run_result result = run("dir");
    EXPECT_EQ(listed_names(result.out), (std::set<std::string>{"SHOWN.TXT"}));
}

TEST_F(dir_command, lists_the_dot_entries_of_a_hidden_directory) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    write_file("sub/a.txt", "x");
    if (!support::keeps_user_xattrs(root)) {
        GTEST_SKIP() << root << " keeps no user extended attributes, where a directory's hidden bit lives";
    }
    ASSERT_TRUE(support::write_dosattrib(path("sub"), "0x12"));
    // As on DOS, "." and ".." are plain directory entries of their own.
    const run_result result = run("dir sub");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(listed_names(result.out), (std::set<std::string>{".", "..", "A.TXT"})) << result.out;
}

TEST_F(dir_command, reports_what_it_cannot_list) {
    write_file("a.txt", "x");
    struct error_case {
        const char* line;
        const char* last_line;
    };
    const error_case cases[] = {
        {"dir *.doc", "File not found"},
        {"dir q:", "Invalid drive specification"},
        {"dir nope\\*.*", "Path not found"},
        {"dir /x", "Invalid switch - /X"},
    };
    for (const error_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        ASSERT_FALSE(output_lines(result.out).empty()) << c.line;
        EXPECT_EQ(output_lines(result.out).back(), c.last_line) << c.line;
    }
}

TEST_F(dir_command, wide_listing_puts_five_names_on_a_line) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g"}) {
        write_file(name, "x");
    }
    const run_result result = run("dir /w");
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = output_lines(result.out);
    ASSERT_EQ(lines.size(), 7u) << result.out;
    std::string all = lines[4] + "|" + lines[5];
    EXPECT_EQ(lines[4].size(), 5 * 12 + 4 * 4u) << lines[4];
    EXPECT_EQ(lines[4].substr(12, 4), "    ");
    for (const char* shown : {"A        TXT", "F        TXT", "G"}) {
        EXPECT_TRUE(contains(all, shown)) << shown << " in " << all;
    }
    EXPECT_EQ(lines[6].rfind("        7 file(s) ", 0), 0u);
}

TEST_F(dir_command, paged_listing_waits_for_a_key_after_each_page) {
    for (int i = 0; i < 50; ++i) {
        write_file("f" + std::to_string(i) + ".txt", "x");
    }
    auto prompts = [](const std::string& out) {
        size_t count = 0;
        for (size_t at = out.find("Strike a key when ready . . . "); at != std::string::npos;
             at = out.find("Strike a key when ready . . . ", at + 1)) {
            ++count;
        }
        return count;
    };
    // 4 header lines, 50 entries and the summary: pauses after lines 23 and 46.
    const run_result paged = run("dir /p", "ab");
    EXPECT_EQ(paged.status, 0);
    EXPECT_EQ(prompts(paged.out), 2u);
    EXPECT_TRUE(contains(output_lines(paged.out).back(), "       50 file(s) "));

    const run_result without_keys = run("dir /p");
    EXPECT_EQ(without_keys.status, 0);
    EXPECT_TRUE(contains(output_lines(without_keys.out).back(), "       50 file(s) "));

    EXPECT_EQ(prompts(run("dir").out), 0u);
}

TEST_F(dir_command, paged_listing_on_a_terminal_takes_one_key_and_restores_the_modes) {
    support::pty term;
    running_child child;
    ASSERT_NO_FATAL_FAILURE(start_paged_on(term, &child));
    // One key without Enter: in the terminal's own line mode it would wait.
    ASSERT_EQ(write(term.master, "x", 1), 1);
    const run_result result = finish(&child);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "       30 file(s) ")) << result.out;
    EXPECT_TRUE(term.at_start_modes());
}

// A signal that ends the interpreter while it waits for the key leaves the
// terminal in the modes it had before, not reading raw keys.
TEST_F(dir_command, a_signal_during_the_paged_key_read_restores_the_modes) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        support::pty term;
        running_child child;
        ASSERT_NO_FATAL_FAILURE(start_paged_on(term, &child));
        ASSERT_TRUE(term.wait_until(&support::pty::in_key_mode));
        kill(child.pid, sig);
        const run_result result = finish(&child);
        EXPECT_EQ(result.signal, sig);
        EXPECT_TRUE(term.at_start_modes());
    }
}

}  // namespace

namespace {

// A family far past its 1296 aliases: DIR lists every entry under a name of
// its own, and COPY and DEL reach the one that sorts last by that name.
TEST_F(dir_command, lists_every_entry_of_a_large_family_and_reaches_the_last) {
    for (int i = 0; i < 5000; ++i) {
        char name[32];
        snprintf(name, sizeof name, "report-%05d.csv", i);
        write_file(name, std::to_string(i));
    }
    const run_result listing = run("dir");
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listed_names(listing.out).size(), 5000u);
    EXPECT_TRUE(contains(listing.out, " 5000 file(s)")) << output_lines(listing.out).back();

    const std::string last = dos_name_of("report-04999.csv");
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(run("copy " + last + " D:").status, 0);
    const std::set<std::string> copied = entries("../d");
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(read_file("../d/" + *copied.begin()), "4999");
    EXPECT_EQ(run("del " + last).status, 0);
    EXPECT_FALSE(exists("report-04999.csv"));
    EXPECT_TRUE(exists("report-04998.csv"));
}

}  // namespace

namespace {

// DIR lists as the screen does: directories first, then the other entries,
// each by host name with the letters folded.
TEST_F(dir_command, lists_directories_first_then_by_host_name) {
    for (const char* name : {"b.txt", "Apple.txt", "zeta.c", "10.txt", "README", "readme.md"}) write_file(name, "x");
    ASSERT_EQ(mkdir(path("zoo").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("Cave").c_str(), 0755), 0);
    const run_result result = run("dir");
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = output_lines(result.out);
    ASSERT_EQ(lines.size(), 13u) << result.out;
    std::vector<std::string> order;
    for (size_t i = 4; i + 1 < lines.size(); ++i) order.push_back(lines[i].substr(0, 12));
    EXPECT_EQ(order, (std::vector<std::string>{"CAVE        ", "ZOO         ", "10       TXT", "APPLE    TXT",
                                               "B        TXT", "README      ", "README   MD ", "ZETA     C  "}))
        << result.out;
}

}  // namespace
