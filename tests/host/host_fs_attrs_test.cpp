// Attributes, stamps and sizes of real host entries, read and changed.
#include <fcntl.h>
#include <sys/time.h>

#include <cstring>

#include "dos/dos.h"
#include "host/host_fs_fixture.h"
#include "host_fs/attributes.h"
#include "host_fs/scan.h"
#include "support/temp_tree.h"

namespace {

class attributes : public host_fs_dir {
protected:
    host_fs::entry_info info_of(const std::string& relative) {
        host_fs::entry_info info;
        std::string name = relative.substr(relative.rfind('/') + 1);
        EXPECT_TRUE(host_fs::stat_entry(path(relative), name, &info)) << relative;
        return info;
    }

    mode_t mode_of(const std::string& relative) {
        struct stat st;
        EXPECT_EQ(stat(path(relative).c_str(), &st), 0);
        return st.st_mode & 0777;
    }

    std::string stored(const std::string& relative) {
        const std::string value = support::read_dosattrib(path(relative));
        return value.empty() ? std::string("none") : value;
    }

    // Scratch folders where user attributes are kept; /tmp may refuse them.
    std::string xattr_dir() {
        if (support::keeps_user_xattrs(root)) return root;
        const std::string base = support::xattr_scratch_base();
        return base.empty() ? std::string() : make_temp(base);
    }
};

TEST_F(attributes, plain_entries) {
    touch("file.txt", "12345");
    make_dir("dir");
    EXPECT_EQ(info_of("file.txt").attr, ATTR_ARCHIVE);
    EXPECT_EQ(info_of("file.txt").size, 5u);
    EXPECT_EQ(info_of("dir").attr, ATTR_DIRECTORY);
    EXPECT_EQ(info_of("dir").size, 0u);
    host_fs::entry_info missing;
    EXPECT_FALSE(host_fs::stat_entry(path("nothing"), "nothing", &missing));
}

// Without a Samba record, read-only is the owner's missing write bit.
TEST_F(attributes, read_only_follows_the_owners_write_bit) {
    touch("f");
    struct row {
        mode_t mode;
        bool read_only;
    };
    for (const row& r :
         {row{0644, false}, row{0444, true}, row{0464, true}, row{0446, true}, row{0555, true}, row{0200, false}}) {
        ASSERT_EQ(chmod(path("f").c_str(), r.mode), 0);
        EXPECT_EQ((info_of("f").attr & ATTR_READ_ONLY) != 0, r.read_only) << std::oct << r.mode;
    }
}

TEST_F(attributes, setting_read_only_clears_every_write_bit_and_clearing_gives_the_owner_one) {
    touch("f");
    ASSERT_EQ(chmod(path("f").c_str(), 0666), 0);
    ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_READ_ONLY | ATTR_ARCHIVE));
    EXPECT_EQ(mode_of("f"), 0444u);
    EXPECT_TRUE(info_of("f").attr & ATTR_READ_ONLY);
    ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_ARCHIVE));
    EXPECT_EQ(mode_of("f"), 0644u);
    EXPECT_FALSE(info_of("f").attr & ATTR_READ_ONLY);
    // Already writable: clearing changes nothing else.
    ASSERT_EQ(chmod(path("f").c_str(), 0664), 0);
    ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_ARCHIVE));
    EXPECT_EQ(mode_of("f"), 0664u);
    EXPECT_FALSE(host_fs::set_attributes(path("gone"), ATTR_ARCHIVE));
}

TEST_F(attributes, a_leading_dot_is_always_hidden) {
    touch(".profile");
    make_dir(".config");
    EXPECT_EQ(info_of(".profile").attr, ATTR_HIDDEN | ATTR_ARCHIVE);
    EXPECT_EQ(info_of(".config").attr, ATTR_HIDDEN | ATTR_DIRECTORY);
}

TEST_F(attributes, devices_fifos_and_sockets_are_system) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    EXPECT_TRUE(info_of("fifo").attr & ATTR_SYSTEM);
    host_fs::entry_info null_device;
    ASSERT_TRUE(host_fs::stat_entry("/dev/null", "null", &null_device));
    EXPECT_TRUE(null_device.attr & ATTR_SYSTEM);
    EXPECT_EQ(null_device.size, 0u);
}

TEST_F(attributes, hidden_system_and_archive_live_in_the_samba_attribute) {
    std::string dir = xattr_dir();
    if (dir.empty()) GTEST_SKIP() << "no file system here keeps user extended attributes";
    root = dir;
    touch("f");
    ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_HIDDEN | ATTR_ARCHIVE));
    EXPECT_EQ(stored("f"), "0x22");
    EXPECT_EQ(info_of("f").attr, ATTR_HIDDEN | ATTR_ARCHIVE);
    ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_SYSTEM | ATTR_READ_ONLY));
    EXPECT_EQ(info_of("f").attr, ATTR_SYSTEM | ATTR_READ_ONLY);
    ASSERT_TRUE(host_fs::set_attributes(path("f"), 0));
    EXPECT_EQ(info_of("f").attr, 0);  // the archive bit stays cleared once stored
    // What Samba or Wine wrote is read the same way.
    ASSERT_TRUE(support::write_dosattrib(path("f"), "0x2"));
    EXPECT_EQ(info_of("f").attr, ATTR_HIDDEN);
    ASSERT_TRUE(support::write_dosattrib(path("f"), std::string("0x26\0", 5)));
    EXPECT_EQ(info_of("f").attr, ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
    // A directory keeps its bit in the stored form, as Samba writes it.
    make_dir("d");
    ASSERT_TRUE(host_fs::set_attributes(path("d"), ATTR_HIDDEN));
    EXPECT_EQ(stored("d"), "0x12");
    EXPECT_EQ(info_of("d").attr, ATTR_HIDDEN | ATTR_DIRECTORY);
}

TEST_F(attributes, a_read_only_file_can_still_be_hidden_and_shown) {
    std::string dir = xattr_dir();
    if (dir.empty()) GTEST_SKIP() << "no file system here keeps user extended attributes";
    root = dir;
    touch("f");
    ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_ARCHIVE));
    EXPECT_EQ(info_of("f").attr, ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_ARCHIVE);
    EXPECT_EQ(mode_of("f") & 0222, 0u);
    ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_ARCHIVE));
    EXPECT_EQ(info_of("f").attr, ATTR_ARCHIVE);
}

TEST_F(attributes, where_extended_attributes_are_refused_read_only_still_changes) {
    // Linux keeps no user attributes on a FIFO, as some file systems keep
    // none at all.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    ASSERT_FALSE(support::write_dosattrib(path("fifo"), "0x2"));
    ASSERT_TRUE(host_fs::set_attributes(path("fifo"), ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM));
    EXPECT_EQ(mode_of("fifo") & 0222, 0u);
    EXPECT_EQ(info_of("fifo").attr, ATTR_READ_ONLY | ATTR_SYSTEM | ATTR_ARCHIVE);
    ASSERT_TRUE(host_fs::set_attributes(path("fifo"), ATTR_SYSTEM | ATTR_ARCHIVE));
    EXPECT_EQ(mode_of("fifo") & 0200, 0200u);
}

TEST_F(attributes, links_count_as_their_targets_and_dangling_ones_as_empty_files) {
    make_dir("dir");
    touch("file", "abc");
    ASSERT_EQ(symlink("dir", path("to_dir").c_str()), 0);
    ASSERT_EQ(symlink("file", path("to_file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);
    EXPECT_EQ(info_of("to_dir").attr, ATTR_DIRECTORY);
    EXPECT_EQ(info_of("to_file").size, 3u);
    host_fs::entry_info dangling = info_of("dangling");
    EXPECT_EQ(dangling.attr, ATTR_ARCHIVE);
    EXPECT_EQ(dangling.size, 0u);
}

TEST_F(attributes, stamps_before_1980_read_as_its_first_second) {
    touch("old");
    struct timeval times[2] = {{315532800 - 86400 * 400, 0}, {315532800 - 86400 * 400, 0}};  // 1978
    ASSERT_EQ(utimes(path("old").c_str(), times), 0);
    host_fs::entry_info info = info_of("old");
    EXPECT_EQ(info.date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(info.time, 0);
}

TEST_F(attributes, stamps_are_local_time) {
    touch("f");
    const time_t local = support::local_time(2001, 9, 9, 7, 6, 10);
    struct timeval times[2] = {{local, 0}, {local, 0}};
    ASSERT_EQ(utimes(path("f").c_str(), times), 0);
    host_fs::entry_info info = info_of("f");
    EXPECT_EQ(info.date, ((2001 - 1980) << 9) | (9 << 5) | 9);
    EXPECT_EQ(info.time, (7 << 11) | (6 << 5) | 5);
}

TEST_F(attributes, a_sparse_file_over_4_gib_keeps_its_size) {
    int fd = open(path("sparse").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (9LL << 30) + 7), 0);
    close(fd);
    EXPECT_EQ(info_of("sparse").size, (9ULL << 30) + 7);
}

TEST_F(attributes, dos_services_take_dos_names) {
    touch("Report 2024.txt");
    make_dir("sub");
    std::string name = "D:\\" + host_fs::dos_name_of(root, "Report 2024.txt");
    uint16_t attr = 0;
    ASSERT_EQ(dos_get_attributes(name.c_str(), &attr), 0);
    EXPECT_EQ(attr, ATTR_ARCHIVE);
    ASSERT_EQ(dos_set_attributes(name.c_str(), ATTR_ARCHIVE | ATTR_READ_ONLY), 0);
    EXPECT_EQ(mode_of("Report 2024.txt") & 0222, 0u);
    ASSERT_EQ(dos_get_attributes(name.c_str(), &attr), 0);
    EXPECT_EQ(attr, ATTR_ARCHIVE | ATTR_READ_ONLY);
    ASSERT_EQ(dos_get_attributes("D:\\SUB", &attr), 0);
    EXPECT_EQ(attr, ATTR_DIRECTORY);
    // As DOS: the directory and volume bits cannot be set.
    EXPECT_NE(dos_set_attributes("D:\\SUB", ATTR_DIRECTORY), 0);
    EXPECT_NE(dos_set_attributes(name.c_str(), ATTR_VOLUME), 0);
    EXPECT_EQ(mode_of("Report 2024.txt") & 0222, 0u);
    EXPECT_NE(dos_get_attributes("D:\\MISSING.TXT", &attr), 0);
    EXPECT_NE(dos_set_attributes("D:\\MISSING.TXT", 0), 0);
    EXPECT_NE(dos_get_attributes("D:\\NODIR\\X", &attr), 0);
}

// A change for the entry found reaches that file only: once another file
// has taken its name, nothing changes, neither of them.
TEST_F(attributes, a_change_for_the_entry_found_spares_a_file_put_in_its_place) {
    touch("a.txt", "found");
    touch("other.txt", "other");
    host_fs::entry_info found;
    ASSERT_TRUE(host_fs::stat_entry(path("a.txt"), "a.txt", &found));
    ASSERT_EQ(rename(path("a.txt").c_str(), path("kept.txt").c_str()), 0);
    ASSERT_EQ(rename(path("other.txt").c_str(), path("a.txt").c_str()), 0);
    EXPECT_FALSE(host_fs::set_found_attributes(path("a.txt"), found, ATTR_READ_ONLY));
    struct stat st {};
    ASSERT_EQ(stat(path("a.txt").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u) << "the file put in its place was changed";
    ASSERT_EQ(stat(path("kept.txt").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u);
    // Still in place, the file found is changed.
    ASSERT_EQ(rename(path("kept.txt").c_str(), path("b.txt").c_str()), 0);
    ASSERT_TRUE(host_fs::stat_entry(path("b.txt"), "b.txt", &found));
    EXPECT_TRUE(host_fs::set_found_attributes(path("b.txt"), found, ATTR_READ_ONLY));
    ASSERT_EQ(stat(path("b.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

}  // namespace
