// COPY: targets of every kind, wild cards, concatenation, the stamp, its
// failures, and a target that is never left half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "naming/code_page.h"
#include "naming/names.h"
#include "support/sparse_file.h"
#include "tovacmd_fixture.h"

namespace {

class copy_command : public tovacmd_test {
protected:
    static std::string read_host_file(const std::string& host_path) {
        std::ifstream in(host_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string read_d(const std::string& name) const { return read_file("../d/" + name); }
    struct stat stat_of(const std::string& relative) const {
        struct stat info = {};
        EXPECT_EQ(stat(path(relative).c_str(), &info), 0) << relative;
        return info;
    }
};

TEST_F(copy_command, copies_to_a_drive_keeping_the_stamp) {
    write_file("readme.txt", "hello\n");
    set_mtime("readme.txt", 1041480306, 123456789);
    const run_result result = run(
        "copy   READ"
        "ME.TXT  D:");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "        1 file(s) copied\r\n");
    EXPECT_EQ(read_d("readme.txt"), "hello\n");
    const struct stat copied = stat_of("../d/readme.txt");
    EXPECT_EQ(copied.st_mtim.tv_sec, 1041480306);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789);
}

TEST_F(copy_command, names_a_file_a_directory_or_a_new_name) {
    write_file("readme.txt", "hello");
    ASSERT_EQ(mkdir(path("save").c_str(), 0755), 0);
    EXPECT_EQ(run("copy readme.txt save").status, 0);
    EXPECT_EQ(read_file("save/readme.txt"), "hello");
    EXPECT_EQ(run("copy readme.txt C:\\SAVE\\COPY.TXT").status, 0);
    EXPECT_EQ(read_file("save/copy.txt"), "hello");
    EXPECT_EQ(run("copy readme.txt D:\\").status, 0);
    EXPECT_EQ(read_d("readme.txt"), "hello");
    // No target: the current directory, here from another drive.
    ASSERT_EQ(run("copy D:README.TXT save\\again.txt").status, 0);
    std::remove(path("readme.txt").c_str());
    EXPECT_EQ(run("copy D:README.TXT").status, 0);
    EXPECT_EQ(read_file("readme.txt"), "hello");
}

TEST_F(copy_command, overwrites_an_existing_target_keeping_its_mode) {
    write_file("new.txt", "new content");
    write_file("old.txt", "old");
    ASSERT_EQ(chmod(path("old.txt").c_str(), 0640), 0);
    EXPECT_EQ(run("copy new.txt old.txt").status, 0);
    EXPECT_EQ(read_file("old.txt"), "new content");
    EXPECT_EQ(stat_of("old.txt").st_mode & 07777, 0640u);
}

// The kernel moves a copy's data where it can; every path it may take, and
// every fallback to reading and writing, must give the same whole bytes:
// within one file system, across two (a tmpfs drive), from a pseudo file
// that reports a size the kernel's copy cannot read, and after a first
// source already written.
TEST_F(copy_command, every_way_of_moving_the_data_gives_the_whole_file) {
    std::string big(3 * 65536 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    write_file("big.bin", big);
    write_file("tail.txt", "tail");
    char shm_template[] = "/dev/shm/tova-copy-XXXXXX";
    const char* shm = mkdtemp(shm_template);
    ASSERT_NE(shm, nullptr);
    const std::string drives = "TOVA_DRIVES=C=" + root + ";D=" + drive_d + ";E=" + shm + ";P=/proc/self";
    auto run_with_drives = [&](const std::string& line) {
        run_options options;
        options.extra_env = {drives};
        return run_args({"/c", line}, options);
    };
    struct copy_case {
        const char* line;
        std::string host_target;
        std::string expected;
    };
    const copy_case cases[] = {
        {"copy BIG.BIN COPY.BIN", path("copy.bin"), big},
        {"copy BIG.BIN E:COPY.BIN", std::string(shm) + "/copy.bin", big},
        {"copy E:COPY.BIN BACK.BIN", path("back.bin"), big},
        {"copy BIG.BIN+TAIL.TXT BOTH.BIN", path("both.bin"), big + "tail"},
        {"copy TAIL.TXT+BIG.BIN E:BOTH.BIN", std::string(shm) + "/both.bin", "tail" + big},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.line);
        const run_result result = run_with_drives(c.line);
        EXPECT_EQ(result.status, 0) << result.out;
        const std::string copied = read_host_file(c.host_target);
        EXPECT_EQ(copied.size(), c.expected.size());
        EXPECT_TRUE(copied == c.expected);
    }
    // /proc files say they are empty and give the kernel's copy nothing.
    const run_result pseudo = run_with_drives("copy P:STATUS STATUS.TXT");
    EXPECT_EQ(pseudo.status, 0) << pseudo.out;
    EXPECT_EQ(read_file("status.txt").rfind("Name:", 0), 0u) << read_file("status.txt").substr(0, 80);
    for (const char* name : {"copy.bin", "both.bin"}) unlink((std::string(shm) + "/" + name).c_str());
    rmdir(shm);
}

TEST_F(copy_command, wild_cards_copy_only_matching_files_and_list_them) {
    write_file("a.txt", "A");
    write_file("b.txt", "B");
    write_file("c.doc", "C");
    write_file(".hidden.txt", "H");
    const run_result result = run("copy *.txt d:");
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = output_lines(result.out);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end() - 1), (std::set<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(lines.back(), "        2 file(s) copied");
    EXPECT_EQ(entries("../d"), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(read_d("b.txt"), "B");

    // Named on its own, a hidden file is not found either, as DOS's COPY
    // finds none.
    const std::string hidden = dos_name_of(".hidden.txt");
    const run_result named = run("copy " + hidden + " d:");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out, "File not found\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(entries("../d").size(), 2u);
}

TEST_F(copy_command, the_nul_device_takes_a_copy_and_keeps_nothing) {
    write_file("readme.txt", "x");
    const run_result result = run("copy readme.txt nul");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "        1 file(s) copied\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"readme.txt"});
}

TEST_F(copy_command, a_wild_card_target_forms_each_name) {
    write_file("a.txt", "A");
    write_file("b.txt", "B");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    write_file("sub/c.txt", "C");
    EXPECT_EQ(run("copy *.txt *.bak").status, 0);
    EXPECT_EQ(read_file("a.bak"), "A");
    EXPECT_EQ(read_file("b.bak"), "B");
    const run_result from_sub = run("copy sub\\*.* d:x*.*");
    EXPECT_EQ(from_sub.status, 0);
    EXPECT_TRUE(contains(from_sub.out, "SUB\\C.TXT\r\n")) << from_sub.out;
    EXPECT_EQ(read_d("x.txt"), "C");
}

TEST_F(copy_command, plus_and_wild_cards_onto_one_file_concatenate) {
    write_file("a.txt", "one ");
    write_file("b.txt", "two ");
    write_file("c.log", "three");
    const run_result joined = run("copy a.txt+b.txt + c.log all.dat");
    EXPECT_EQ(joined.status, 0);
    EXPECT_EQ(read_file("all.dat"), "one two three");
    EXPECT_TRUE(contains(joined.out, "        1 file(s) copied"));

    EXPECT_EQ(run("copy *.txt both.dat").status, 0);
    const std::string both = read_file("both.dat");
    EXPECT_TRUE(both == "one two " || both == "two one ") << both;

    // "COPY A+B" appends B to A.
    EXPECT_EQ(run("copy a.txt+c.log").status, 0);
    EXPECT_EQ(read_file("a.txt"), "one three");
}

TEST_F(copy_command, refuses_to_copy_a_file_onto_itself) {
    write_file("readme.txt", "keep me");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    for (const char* line :
         {"copy readme.txt readme.txt", "copy readme.txt", "copy readme.txt C:\\", "copy sub\\..\\readme.txt ."}) {
        const run_result result = run(line);
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_EQ(result.out, "File cannot be copied onto itself\r\n        0 file(s) copied\r\n") << line;
        EXPECT_EQ(read_file("readme.txt"), "keep me");
    }
}

TEST_F(copy_command, reports_each_failure_in_dos_words) {
    write_file("readme.txt", "x");
    write_file("locked.txt", "locked");
    ASSERT_EQ(chmod(path("locked.txt").c_str(), 0444), 0);
    struct failure_case {
        const char* line;
        const char* out;
    };
    const failure_case cases[] = {
        {"copy nothere.txt d:", "File not found\r\n        0 file(s) copied\r\n"},
        {"copy *.doc d:", "File not found\r\n        0 file(s) copied\r\n"},
        {"copy readme.txt q:", "Invalid drive specification\r\n        0 file(s) copied\r\n"},
        {"copy q:readme.txt", "Invalid drive specification\r\n        0 file(s) copied\r\n"},
        {"copy readme.txt d:\\nope\\readme.txt", "Path not found\r\n        0 file(s) copied\r\n"},
        {"copy readme.txt locked.txt", "Access denied\r\n        0 file(s) copied\r\n"},
        {"copy", "Required parameter missing\r\n"},
        {"copy a b c", "Too many parameters\r\n"},
        {"copy readme.txt d: /z", "Invalid switch - /Z\r\n"},
    };
    for (const failure_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    EXPECT_EQ(read_file("locked.txt"), "locked");
    EXPECT_TRUE(entries("../d").empty());
}

// A file's name as DIR lists it: the base in nine columns, then the extension.
std::string dir_form(const std::string& dos_name) {
    const size_t dot = dos_name.find('.');
    std::string base = dos_name.substr(0, dot);
    base.resize(9, ' ');
    return dot == std::string::npos ? base : base + dos_name.substr(dot + 1);
}

const char* const LONG_NAME = "a very long file name.markdown";
const char* const UTF8_NAME = "caf\xc3\xa9.txt";

// Every way a copy takes its name from the source: a folder, a wild card, a
// template that gives the name back, the name typed again as the update
// copy types it, and no target at all from another folder.
TEST_F(copy_command, a_copy_named_by_its_source_keeps_the_host_name) {
    struct line_case {
        const char* host_name;
        const char* line;  // %s stands for the source's DOS name
    };
    const line_case cases[] = {
        {LONG_NAME, "copy %s T"},       {UTF8_NAME, "copy %s T"},        {LONG_NAME, "copy *.MARKDOWN T"},
        {UTF8_NAME, "copy CAF*.* T\\"}, {LONG_NAME, "copy *.* T\\*.*"},  {LONG_NAME, "copy %s  T\\%s"},
        {UTF8_NAME, "copy %s  T\\%s"},  {"Mixed Case.Txt", "copy %s T"},
    };
    for (const line_case& c : cases) {
        std::remove(path(LONG_NAME).c_str());
        std::remove(path(UTF8_NAME).c_str());
        std::remove(path("Mixed Case.Txt").c_str());
        write_file(c.host_name, std::string("content of ") + c.host_name);
        const std::string alias = dos_name_of(c.host_name);
        std::string line = c.line;
        for (size_t at; (at = line.find("%s")) != std::string::npos;) line.replace(at, 2, alias);
        std::filesystem::remove_all(path("t"));
        ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);

        const run_result result = run(line);
        EXPECT_EQ(result.status, 0) << line << ": " << result.out;
        EXPECT_EQ(entries("t"), std::set<std::string>{c.host_name}) << line;
        EXPECT_EQ(read_file(std::string("t/") + c.host_name), std::string("content of ") + c.host_name) << line;
        EXPECT_EQ(dos_name_of(c.host_name, "t"), alias) << line;
        EXPECT_TRUE(contains(run("dir t").out, "\r\n" + host_fs::utf8_from_dos(dir_form(alias)) + " ")) << line;
    }

    // From another folder with no target: into the current one.
    std::filesystem::remove_all(path("t"));
    ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
    write_file(std::string("t/") + LONG_NAME, "from t");
    std::remove(path(LONG_NAME).c_str());
    EXPECT_EQ(run("copy T\\" + dos_name_of(LONG_NAME, "t")).status, 0);
    EXPECT_EQ(read_file(LONG_NAME), "from t");
}

// Where the source's DOS name already names a file in the target folder,
// that file is the target, replaced keeping its mode; no second file appears.
TEST_F(copy_command, the_entry_that_holds_the_dos_name_is_the_one_replaced) {
    write_file(LONG_NAME, "new");
    const std::string alias = dos_name_of(LONG_NAME);
    for (const std::string& line :
         {"copy " + alias + " T", std::string("copy *.MAR T"), "copy " + alias + "  T\\" + alias}) {
        std::filesystem::remove_all(path("t"));
        ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
        const std::string holder = "t/" + host_fs::lower_text(alias);
        write_file(holder, "old");
        ASSERT_EQ(chmod(path(holder).c_str(), 0640), 0);
        ASSERT_EQ(dos_name_of(host_fs::lower_text(alias), "t"), alias);

        const run_result result = run(line);
        EXPECT_EQ(result.status, 0) << line << ": " << result.out;
        EXPECT_EQ(entries("t"), std::set<std::string>{host_fs::lower_text(alias)}) << line;
        EXPECT_EQ(read_file(holder), "new") << line;
        EXPECT_EQ(stat_of(holder).st_mode & 07777, 0640u) << line;
    }
}

// A host entry of the source's name that shows another DOS name in the
// target folder is the file the copy names: it is replaced, and no twin
// appears beside it under the source's DOS name.
TEST_F(copy_command, an_entry_of_the_host_name_under_another_dos_name_is_the_target) {
    ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
    write_file(std::string("t/") + LONG_NAME, "old");
    const std::string alias_in_t = dos_name_of(LONG_NAME, "t");
    // Here a plain 8.3 name holds that alias, so the long name gets another.
    write_file(host_fs::lower_text(alias_in_t), "holder");
    write_file(LONG_NAME, "new");
    const std::string alias = dos_name_of(LONG_NAME);
    ASSERT_NE(alias, alias_in_t);

    for (const std::string& line : {"copy " + alias + " T", "copy " + alias + " T\\" + alias}) {
        write_file(std::string("t/") + LONG_NAME, "old");
        ASSERT_EQ(chmod(path(std::string("t/") + LONG_NAME).c_str(), 0640), 0);
        const run_result result = run(line);
        EXPECT_EQ(result.status, 0) << line << ": " << result.out;
        EXPECT_EQ(read_file(std::string("t/") + LONG_NAME), "new") << line;
        EXPECT_EQ(stat_of(std::string("t/") + LONG_NAME).st_mode & 07777, 0640u) << line;
        EXPECT_EQ(entries("t"), (std::set<std::string>{LONG_NAME})) << line;
    }
}

// A name formed by a template from the DOS name stays that DOS name, and a
// copy into its own folder is still refused.
TEST_F(copy_command, a_formed_name_or_the_same_folder_keeps_the_dos_rules) {
    write_file(LONG_NAME, "long");
    const std::string alias = dos_name_of(LONG_NAME);
    ASSERT_EQ(mkdir(path("t").c_str(), 0755), 0);
    EXPECT_EQ(run("copy *.MAR T\\*.BAK").status, 0);
    const std::string formed = host_fs::lower_text(alias.substr(0, alias.find('.'))) + ".bak";
    EXPECT_EQ(entries("t"), std::set<std::string>{formed});
    EXPECT_EQ(read_file("t/" + formed), "long");

    for (const std::string& line : {"copy " + alias, "copy " + alias + " .", std::string("copy *.MAR C:\\")}) {
        const run_result result = run(line);
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_TRUE(contains(result.out, "File cannot be copied onto itself\r\n")) << line << ": " << result.out;
    }
    EXPECT_EQ(read_file(LONG_NAME), "long");
}

// The source is a large file of many small stretches of data between holes,
// which costs little disk; the copy moves it stretch by stretch, so it is
// surely half way when it is killed.
class interrupted_copy : public copy_command {
protected:
    // 8,192 stretches of 4 KiB, one every 256 KiB of 2 GiB: the kill comes
    // after an eighth of them.
    static constexpr off_t SOURCE_SIZE = off_t{2} << 30;
    static constexpr off_t STRETCH_EVERY = off_t{256} << 10;
    static constexpr size_t STRETCH = 4096;
    static constexpr long long KILL_AFTER = 4LL << 20;
    const std::string old_content = std::string(100000, 'O');

    running_child start_copy() {
        write_file("target.dat", old_content);
        EXPECT_TRUE(support::write_striped_file(path("source.dat"), SOURCE_SIZE, STRETCH_EVERY, STRETCH));
        return start({"/c", "copy source.dat target.dat"});
    }

    // Bytes the process has written so far, -1 once it has gone.
    static long long written_by(pid_t pid) {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string field;
        long long value = 0;
        while (io >> field >> value) {
            if (field == "wchar:") {
                return value;
            }
        }
        return -1;
    }
};

TEST_F(interrupted_copy, killed_half_way_leaves_the_old_target_whole) {
    running_child child = start_copy();
    long long written = 0;
    while ((written = written_by(child.pid)) >= 0 && written < KILL_AFTER) {
    }
    ASSERT_GE(written, KILL_AFTER) << "the copy was not seen writing";
    ASSERT_EQ(kill(child.pid, SIGKILL), 0);
    const run_result result = finish(&child);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_EQ(read_file("target.dat"), old_content);
    EXPECT_EQ(entries(), (std::set<std::string>{"source.dat", "target.dat"}));
}

TEST_F(interrupted_copy, finished_leaves_the_new_target_whole) {
    const std::string new_content(1 << 20, 'N');
    write_file("target.dat", old_content);
    write_file("source.dat", new_content);
    const run_result result = run("copy source.dat target.dat");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file("target.dat"), new_content);
    EXPECT_EQ(entries(), (std::set<std::string>{"source.dat", "target.dat"}));
}

// A copy whose name comes from the source keeps the source's host name, so
// a long name survives and the copy shows the same DOS name.
TEST_F(copy_command, a_copy_named_after_its_source_keeps_the_long_name) {
    const std::string long_name = "a very long file name.markdown";
    const std::string accented = "caf\xc3\xa9.txt";
    write_file(long_name, "L");
    write_file(accented, "C");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("upd").c_str(), 0755), 0);
    const std::string alias = dos_name_of(long_name);
    struct row {
        std::string line;
        std::string folder;
    };
    for (const row& r : {row{"copy " + alias + " sub", "sub"}, row{"copy " + dos_name_of(accented) + " d:", "../d"},
                         row{"copy *.MAR d:\\", "../d"}, row{"copy " + alias + " upd\\" + alias, "upd"},
                         row{"copy *.* sub\\*.*", "sub"}}) {
        const run_result result = run(r.line);
        EXPECT_EQ(result.status, 0) << r.line << ": " << result.out;
    }
    EXPECT_EQ(entries("sub"), (std::set<std::string>{long_name, accented}));
    EXPECT_EQ(entries("../d"), (std::set<std::string>{long_name, accented}));
    EXPECT_EQ(entries("upd"), std::set<std::string>{long_name});
    EXPECT_EQ(read_file("upd/" + long_name), "L");
    EXPECT_EQ(dos_name_of(long_name, "sub"), alias);
    // Where the DOS name already names a file in the target, that file is
    // the target.
    ASSERT_EQ(mkdir(path("old").c_str(), 0755), 0);
    const std::string plain = host_fs::lower_text(alias);
    write_file("old/" + plain, "old");
    ASSERT_EQ(dos_name_of(plain, "old"), alias);
    EXPECT_EQ(run("copy " + alias + " old").status, 0);
    EXPECT_EQ(entries("old"), std::set<std::string>{plain});
    EXPECT_EQ(read_file("old/" + plain), "L");
}

}  // namespace
