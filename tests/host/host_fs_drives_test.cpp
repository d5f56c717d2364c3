// Drives, current directories and the state handed to a child.
#include <sys/statvfs.h>

#include "dos/dos.h"
#include "host/host_fs_fixture.h"
#include "host_fs/drives.h"
#include "host_fs/free_space.h"
#include "host_fs/handed_steps.h"
#include "host_fs/scan.h"

namespace {

constexpr int DRIVE_C = 2;
constexpr int DRIVE_E = 4;
constexpr int DRIVE_N = 13;

std::string host_cwd() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class drives : public host_fs_dir {};

TEST_F(drives, by_default_only_c_is_mapped_to_the_host_root) {
    unsetenv("TOVA_DRIVES");
    ASSERT_EQ(chdir(root.c_str()), 0);
    host_fs::init_from_environment();
    EXPECT_EQ(host_fs::default_drive(), DRIVE_C);
    EXPECT_TRUE(host_fs::drive_mapped(DRIVE_C));
    EXPECT_EQ(host_fs::drive_root(DRIVE_C), "");
    for (int d = 0; d < host_fs::DRIVE_COUNT; ++d) EXPECT_EQ(host_fs::drive_mapped(d), d == DRIVE_C) << d;
    // The current directory is the host's, in DOS names.
    EXPECT_EQ(host_fs::current_host_dir(DRIVE_C), root);
    std::string tmp_name = host_fs::dos_name_of("/", "tmp");
    std::string leaf = host_fs::dos_name_of("/tmp", root.substr(5));
    EXPECT_EQ(host_fs::current_dir(DRIVE_C), tmp_name + "\\" + leaf);
    EXPECT_EQ(host_cwd(), root);
}

TEST_F(drives, tova_drives_maps_letters_and_ignores_malformed_entries) {
    make_dir("data");
    make_dir("usb");
    map_drives("D=" + path("data") + ";E=" + path("usb") + "/=backup;" +
               "1=/x;F;G=;H=relative;I=/x=TWELVE_CHARS;jj=/x;K=" + path("data") + "=ELEVENCHARS;L=/no/such/folder");
    EXPECT_EQ(host_fs::drive_root(DRIVE_D), path("data"));
    EXPECT_EQ(host_fs::drive_label(DRIVE_D), "");
    EXPECT_EQ(host_fs::drive_root(DRIVE_E), path("usb"));
    EXPECT_EQ(host_fs::drive_label(DRIVE_E), "BACKUP");
    for (char letter : std::string("FGHIJL")) EXPECT_FALSE(host_fs::drive_mapped(letter - 'A')) << letter;
    EXPECT_TRUE(host_fs::drive_mapped('K' - 'A'));
    EXPECT_EQ(host_fs::drive_label('K' - 'A'), "ELEVENCHARS");
    EXPECT_TRUE(host_fs::drive_mapped(DRIVE_C));
    EXPECT_FALSE(host_fs::drive_mapped(-1));
    EXPECT_FALSE(host_fs::drive_mapped(26));
}

// The first entry that cannot be taken is named, so that the programs can
// refuse to start on it; an empty entry is none.
TEST_F(drives, the_first_entry_not_taken_is_named_as_the_fault) {
    make_dir("data");
    touch("file", "x");
    const std::string data = path("data");
    const struct {
        std::string given;
        std::string fault;
    } cases[] = {
        {"D=" + data + ";E=" + data + "=BACKUP;", ""},
        {"", ""},
        {"D=" + data + ";F;G=/x", "TOVA_DRIVES entry \"F\" is not LETTER=/FOLDER or LETTER=/FOLDER=LABEL"},
        {"1=" + data, "TOVA_DRIVES entry \"1=" + data + "\" is not LETTER=/FOLDER or LETTER=/FOLDER=LABEL"},
        {"H=relative", "TOVA_DRIVES entry \"H=relative\" is not LETTER=/FOLDER or LETTER=/FOLDER=LABEL"},
        {"jj=" + data, "TOVA_DRIVES entry \"jj=" + data + "\" is not LETTER=/FOLDER or LETTER=/FOLDER=LABEL"},
        {"I=" + data + "=TWELVE_CHARS",
         "TOVA_DRIVES entry \"I=" + data + "=TWELVE_CHARS\" has a label longer than 11 characters"},
        {"D=" + data + "/missing", "TOVA_DRIVES entry \"D=" + data + "/missing\" names no folder"},
        {"D=" + path("file"), "TOVA_DRIVES entry \"D=" + path("file") + "\" names no folder"},
        {"D=/no\x1b[2Jsuch", "TOVA_DRIVES entry \"D=/no?[2Jsuch\" names no folder"},
    };
    for (const auto& c : cases) {
        map_drives(c.given);
        EXPECT_EQ(host_fs::drives_setup_fault(), c.fault) << c.given;
    }
}

TEST_F(drives, a_label_keeps_only_what_a_dos_label_may_hold) {
    const struct {
        const char* given;
        const char* label;
    } cases[] = {
        {"work disk", "WORK DISK"}, {"A-B_C{}~!#", "A-B_C{}~!#"}, {"\x1b[31mR\a", "__31MR_"},
        {"ONE\r\nTWO", "ONE__TWO"}, {"a.b*c?d/e", "A_B_C_D_E"},   {"\xc3\xa9t\xc3\xa9", "__T__"},
        {"tab\there", "TAB_HERE"},
    };
    for (const auto& c : cases) {
        map_drives("D=" + root + "=" + c.given);
        EXPECT_EQ(host_fs::drive_label(DRIVE_D), c.label) << c.given;
    }
}

TEST_F(drives, c_can_be_remapped) {
    make_dir("cdrive");
    make_dir("cdrive/work");
    ASSERT_EQ(chdir(path("cdrive/work").c_str()), 0);
    map_drives("C=" + path("cdrive"));
    EXPECT_EQ(host_fs::drive_root(DRIVE_C), path("cdrive"));
    EXPECT_EQ(host_fs::current_dir(DRIVE_C), "WORK");
    EXPECT_EQ(host_fs::start_folder_on_no_drive(), "");
    // A working directory outside every drive's root is refused: it is
    // named, and nothing moves to another folder.
    ASSERT_EQ(chdir("/"), 0);
    map_drives("C=" + path("cdrive"));
    EXPECT_EQ(host_fs::start_folder_on_no_drive(), "/");
    EXPECT_EQ(host_cwd(), "/");
}

// The deepest root that holds the working directory decides the default
// drive, with the working directory as its current one.
TEST_F(drives, the_start_folder_decides_the_drive) {
    make_dir("c");
    make_dir("c/n");
    make_dir("c/n/sub");
    const std::string drives = "C=" + path("c") + ";N=" + path("c/n");
    for (const char* start : {"c/n/sub", "c/n", "c"}) {
        SCOPED_TRACE(start);
        ASSERT_EQ(chdir(path(start).c_str()), 0);
        map_drives(drives);
        EXPECT_EQ(host_fs::start_folder_on_no_drive(), "");
        const bool on_n = std::string(start) != "c";
        EXPECT_EQ(host_fs::default_drive(), on_n ? DRIVE_N : DRIVE_C);
        EXPECT_EQ(host_fs::current_dir(on_n ? DRIVE_N : DRIVE_C), std::string(start) == "c/n/sub" ? "SUB" : "");
        EXPECT_EQ(host_cwd(), path(start));
    }
}

TEST_F(drives, the_default_drive_changes_only_to_a_mapped_drive) {
    make_dir("sub");
    ASSERT_TRUE(host_fs::change_dir("D:\\SUB"));
    dos_set_default_drive(DRIVE_D);
    EXPECT_EQ(dos_get_default_drive(), DRIVE_D);
    EXPECT_EQ(host_cwd(), path("sub"));
    dos_set_default_drive(DRIVE_E);
    dos_set_default_drive(25);
    dos_set_default_drive(200);
    EXPECT_EQ(dos_get_default_drive(), DRIVE_D);
    EXPECT_FALSE(host_fs::set_default_drive(DRIVE_E));
    dos_set_default_drive(DRIVE_C);
    EXPECT_EQ(dos_get_default_drive(), DRIVE_C);
    EXPECT_EQ(host_cwd(), host_fs::current_host_dir(DRIVE_C));
}

TEST_F(drives, each_drive_keeps_its_current_directory) {
    make_dir("a");
    make_dir("a/deeper");
    make_dir("b");
    std::string other = make_temp();
    map_drives("D=" + root + ";E=" + other);
    ASSERT_TRUE(host_fs::set_default_drive(DRIVE_D));
    ASSERT_EQ(dos_change_dir("A"), 0);
    ASSERT_EQ(dos_change_dir("deeper"), 0);
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "A\\DEEPER");
    EXPECT_EQ(host_cwd(), path("a/deeper"));
    ASSERT_EQ(dos_change_dir(".."), 0);
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "A");
    ASSERT_EQ(dos_change_dir("..\\B"), 0);
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "B");
    ASSERT_EQ(dos_change_dir("\\a\\.\\Deeper"), 0);
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "A\\DEEPER");
    // Another drive's change leaves this one, and the host, where they are.
    ASSERT_EQ(dos_change_dir("E:\\"), 0);
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "A\\DEEPER");
    EXPECT_EQ(host_cwd(), path("a/deeper"));
    ASSERT_TRUE(host_fs::set_default_drive(DRIVE_E));
    EXPECT_EQ(host_cwd(), other);
    char dir[64];
    ASSERT_EQ(dos_get_current_dir('D' - 'A' + 1, dir), 0);
    EXPECT_STREQ(dir, "A\\DEEPER");
    ASSERT_EQ(dos_get_current_dir(0, dir), 0);
    EXPECT_STREQ(dir, "");
    EXPECT_NE(dos_get_current_dir('Q' - 'A' + 1, dir), 0);
}

TEST_F(drives, a_failed_change_leaves_everything_as_it_was) {
    make_dir("a");
    touch("file");
    ASSERT_TRUE(host_fs::set_default_drive(DRIVE_D));
    ASSERT_EQ(dos_change_dir("A"), 0);
    for (const char* bad :
         {"NOPE", "..\\FILE", "\\..", "..\\..", "Q:\\", "..\\A\\*", "\\a/../..", "A\\\\B", "/..", "A.B.C\\..", "..."}) {
        EXPECT_NE(dos_change_dir(bad), 0) << bad;
        EXPECT_EQ(host_fs::current_dir(DRIVE_D), "A") << bad;
        EXPECT_EQ(host_cwd(), path("a")) << bad;
    }
}

TEST_F(drives, a_deep_directory_shows_its_last_components) {
    std::string dos;
    std::string host;
    for (int i = 0; i < 9; ++i) {
        std::string name = "LEVEL" + std::to_string(i) + ".DIR";  // 10 characters each
        host += (host.empty() ? "" : "/") + name;
        dos += (dos.empty() ? "" : "\\") + name;
        make_dir(host);
    }
    ASSERT_TRUE(host_fs::change_dir("D:\\" + dos));
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), dos);
    std::string shown = host_fs::current_dir_shown(DRIVE_D);
    EXPECT_LE(shown.size(), 63u);
    EXPECT_EQ(shown, "...\\LEVEL4.DIR\\LEVEL5.DIR\\LEVEL6.DIR\\LEVEL7.DIR\\LEVEL8.DIR");
    char buffer[64];
    ASSERT_EQ(dos_get_current_dir('D' - 'A' + 1, buffer), 0);
    EXPECT_EQ(std::string(buffer), shown);
    ASSERT_TRUE(host_fs::change_dir("D:\\LEVEL0.DIR\\LEVEL1.DIR\\LEVEL2.DIR\\LEVEL3.DIR\\LEVEL4.DIR"));
    EXPECT_EQ(host_fs::current_dir_shown(DRIVE_D), "LEVEL0.DIR\\LEVEL1.DIR\\LEVEL2.DIR\\LEVEL3.DIR\\LEVEL4.DIR");
}

TEST_F(drives, a_child_gets_the_drive_state_back) {
    make_dir("work");
    make_dir("work/Long Name Dir");
    std::string other = make_temp();
    map_drives("D=" + root + ";E=" + other + "=LBL");
    std::string long_dos = host_fs::dos_name_of(path("work"), "Long Name Dir");
    ASSERT_TRUE(host_fs::change_dir("D:\\WORK\\" + long_dos));
    ASSERT_TRUE(host_fs::set_default_drive(DRIVE_E));
    std::string c_dir = host_fs::current_dir(DRIVE_C);
    std::string text = host_fs::curdirs_for_child();
    EXPECT_EQ(text, "E;C:\\" + c_dir + ";D:\\WORK\\" + long_dos + ";E:\\");

    // The child starts elsewhere, with only the environment to go by.
    ASSERT_EQ(chdir("/"), 0);
    setenv("TOVA_CURDIRS", text.c_str(), 1);
    host_fs::init_from_environment();
    EXPECT_EQ(host_fs::default_drive(), DRIVE_E);
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "WORK\\" + long_dos);
    EXPECT_EQ(host_fs::current_host_dir(DRIVE_D), path("work/Long Name Dir"));
    EXPECT_EQ(host_fs::current_dir(DRIVE_C), c_dir);
    EXPECT_EQ(host_cwd(), other);
    EXPECT_EQ(host_fs::curdirs_for_child(), text);
}

// A child takes its current directory by the folders its parent found
// while they are those folders, although a name has come to mean another
// entry since; a folder swapped in for one is found by its DOS names.
TEST_F(drives, a_child_takes_the_folders_handed_on_while_they_are_the_same) {
    make_dir("work");
    make_dir("work/Long Name Dir");
    map_drives("D=" + root);
    const std::string long_dos = host_fs::dos_name_of(path("work"), "Long Name Dir");
    ASSERT_TRUE(host_fs::change_dir("D:\\WORK\\" + long_dos));
    ASSERT_TRUE(host_fs::set_default_drive(DRIVE_D));
    const std::string curdirs = host_fs::curdirs_for_child();
    const std::string steps = host_fs::steps_for_child();
    const auto child_in = [&](const char* handed) {
        ASSERT_EQ(chdir("/"), 0);
        setenv("TOVA_CURDIRS", curdirs.c_str(), 1);
        if (handed != nullptr) {
            setenv("TOVA_STEPS", handed, 1);
        } else {
            unsetenv("TOVA_STEPS");
        }
        host_fs::init_from_environment();
        unsetenv("TOVA_STEPS");
    };

    // A file that sorts first takes WORK now: by DOS names the folder is
    // gone, by the folders handed on it is still the one shown.
    touch("WORK");
    child_in(nullptr);
    EXPECT_EQ(host_fs::current_host_dir(DRIVE_D), root);
    child_in(steps.c_str());
    EXPECT_EQ(host_fs::current_host_dir(DRIVE_D), path("work/Long Name Dir"));
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "WORK\\" + long_dos);
    EXPECT_EQ(host_cwd(), path("work/Long Name Dir"));

    // Another folder under the name: the handed one is not taken.
    ASSERT_EQ(std::remove(path("WORK").c_str()), 0);
    ASSERT_EQ(rename(path("work").c_str(), path("old").c_str()), 0);
    make_dir("WORK");
    make_dir("WORK/Long Name Dir");
    child_in(steps.c_str());
    EXPECT_EQ(host_fs::current_host_dir(DRIVE_D), path("WORK/Long Name Dir"));

    // A text that is not whole is no help either.
    child_in(steps.substr(0, steps.size() - 2).c_str());
    EXPECT_EQ(host_fs::current_host_dir(DRIVE_D), path("WORK/Long Name Dir"));
}

TEST_F(drives, a_malformed_curdirs_is_ignored) {
    make_dir("work");
    for (const char* bad : {"", "Q;D:\\WORK", "DD;D:\\WORK", "D;D:WORK", "D;Q:\\", "D;D:\\WORK;garbage"}) {
        ASSERT_EQ(chdir(root.c_str()), 0);
        setenv("TOVA_CURDIRS", bad, 1);
        host_fs::init_from_environment();
        // The working directory decides, as at any start: D's root holds it.
        EXPECT_EQ(host_fs::default_drive(), DRIVE_D) << bad;
        EXPECT_EQ(host_fs::current_dir(DRIVE_D), "") << bad;
        EXPECT_EQ(host_fs::current_host_dir(DRIVE_C), "/") << bad;
    }
    // A directory gone since leaves that drive at its root.
    setenv("TOVA_CURDIRS", "D;D:\\GONE", 1);
    host_fs::init_from_environment();
    EXPECT_EQ(host_fs::default_drive(), DRIVE_D);
    EXPECT_EQ(host_fs::current_dir(DRIVE_D), "");
}

TEST_F(drives, free_space_is_what_the_user_is_granted) {
    struct statvfs fs;
    ASSERT_EQ(statvfs(root.c_str(), &fs), 0);
    dos_disk_space space{};
    ASSERT_TRUE(host_fs::set_default_drive(DRIVE_D));
    ASSERT_EQ(dos_get_free_space(0, &space), 0);
    EXPECT_EQ(space.sectors_per_cluster, 1u);
    EXPECT_EQ(space.bytes_per_sector, fs.f_frsize);
    uint64_t bytes = space.free_clusters * space.bytes_per_sector;
    uint64_t expected = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    // Other writers may move it a little between the two calls.
    EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(expected), 64.0 * 1024 * 1024);
    EXPECT_NEAR(static_cast<double>(host_fs::free_bytes(DRIVE_D)), static_cast<double>(expected), 64.0 * 1024 * 1024);
    EXPECT_NE(dos_get_free_space('Q' - 'A' + 1, &space), 0);
}

}  // namespace
