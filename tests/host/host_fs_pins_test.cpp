// A name looked up after a listing finds the entry the listing showed, or
// nothing: never another host file that has come to carry the name.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "dos/dos.h"
#include "host_fs/attributes.h"
#include "host_fs/files.h"
#include "host_fs/identity.h"
#include "host_fs/paths.h"
#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "host_fs_fixture.h"

namespace {

class pinned_names : public host_fs_dir {
protected:
    dos_find_buffer buffer{};

    // Lists D:*.* as the scan does; the names found.
    std::vector<std::string> list() {
        std::vector<std::string> names;
        dos_set_dta(&buffer);
        for (int r = dos_find_first("D:*.*", 0x1E); r == 0; r = dos_find_next()) names.emplace_back(buffer.name);
        return names;
    }

    std::string content_of(const std::string& host_path) {
        std::ifstream in(host_path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST_F(pinned_names, a_name_that_passed_to_another_file_finds_nothing_until_the_next_listing) {
    touch("README.TXT", "shown");
    touch("readme.txt", "rival");
    ASSERT_EQ(host_fs::lookup(root, "README.TXT"), "README.TXT");
    list();
    ASSERT_EQ(std::remove(path("README.TXT").c_str()), 0);
    // Without the pin, readme.txt would now be README.TXT.
    EXPECT_EQ(host_fs::lookup(root, "README.TXT"), "");
    host_fs::resolved r = host_fs::resolve("D:README.TXT");
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(r.host_path, "") << "the rival's host path must not stand for a new file";
    uint16_t attr = 0;
    EXPECT_NE(dos_get_attributes("D:README.TXT", &attr), 0);
    dos_set_dta(&buffer);
    EXPECT_NE(dos_find_first("D:README.TXT", 0x1E), 0) << "an exact search honours the pin too";
    // A new listing shows the rival under the name, and then it is found.
    std::vector<std::string> names = list();
    EXPECT_NE(std::find(names.begin(), names.end(), "README.TXT"), names.end());
    EXPECT_EQ(host_fs::lookup(root, "README.TXT"), "readme.txt");
    EXPECT_EQ(content_of(host_fs::resolve("D:README.TXT").host_path), "rival");
}

TEST_F(pinned_names, the_shown_file_changed_in_place_is_still_found_and_unlisted_names_are_free) {
    touch("A.TXT", "one");
    list();
    std::ofstream(path("A.TXT"), std::ios::app) << " two";
    EXPECT_EQ(host_fs::lookup(root, "A.TXT"), "A.TXT");
    // A file made after the listing was never shown under another name.
    touch("NEW.TXT");
    EXPECT_EQ(host_fs::lookup(root, "NEW.TXT"), "NEW.TXT");
    // A file replaced by another one (a new host entry) is not the one shown.
    ASSERT_EQ(std::remove(path("A.TXT").c_str()), 0);
    touch("a.txt", "other");
    EXPECT_EQ(host_fs::lookup(root, "A.TXT"), "");
}

TEST_F(pinned_names, pins_reach_a_child_whole_and_malformed_text_is_refused) {
    touch("README.TXT");
    touch("readme.txt");
    list();
    const std::string text = host_fs::pins_for_child();
    ASSERT_NE(text.find(":README.TXT:"), std::string::npos) << text;
    ASSERT_EQ(std::remove(path("README.TXT").c_str()), 0);
    host_fs::unpin_all();
    EXPECT_EQ(host_fs::lookup(root, "README.TXT"), "readme.txt");
    host_fs::pins_from_text(text.c_str());
    EXPECT_EQ(host_fs::lookup(root, "README.TXT"), "") << "the child holds the parent's pins";
    EXPECT_EQ(host_fs::pins_for_child(), text);
    for (const char* bad : {"x", "1:2:0:README.TXT:3", "1:2:0:NOT/VALID:3:4:0;", "1:2:0::3:4:0;"}) {
        host_fs::pins_from_text(bad);
        EXPECT_EQ(host_fs::pins_for_child(), "") << bad;
    }
    host_fs::pins_from_text(nullptr);
    EXPECT_EQ(host_fs::lookup(root, "README.TXT"), "readme.txt");
}

// Host paths and names hold any byte but the zero, ":" and ";" included:
// the pins reach a child whole, and still hold there.
TEST_F(pinned_names, pins_of_odd_host_paths_and_names_reach_a_child_and_hold) {
    const std::string dir = path("odd:dir;x");
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string file = dir + "/a;b:c 9.txt";
    std::ofstream(file) << "shown";
    const std::string dos_name = host_fs::dos_name_of(dir, "a;b:c 9.txt");
    ASSERT_FALSE(dos_name.empty());
    host_fs::entry_info info;
    ASSERT_TRUE(host_fs::stat_entry(file, "a;b:c 9.txt", &info));
    host_fs::unpin_all();
    host_fs::pin_listed(dir, dos_name, "a;b:c 9.txt", info);
    const std::string text = host_fs::pins_for_child();
    host_fs::unpin_all();
    host_fs::pins_from_text(text.c_str());
    ASSERT_EQ(host_fs::pins_for_child(), text);
    EXPECT_EQ(host_fs::lookup(dir, dos_name), "a;b:c 9.txt");
    // Replaced by another file of that name: the child finds and opens nothing.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    std::ofstream(file) << "other";
    EXPECT_EQ(host_fs::lookup(dir, dos_name), "");
    errno = 0;
    EXPECT_EQ(host_fs::open_entry(file, O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    host_fs::unpin_all();
}

// The text handed on holds each folder once, however many of its names
// are pinned, so a deep folder full of names still fits a child's
// environment; a pin naming a folder the text does not hold is refused.
TEST_F(pinned_names, pins_reach_a_child_with_each_folder_once) {
    for (int i = 0; i < 20; ++i) touch("F" + std::to_string(i) + ".TXT");
    ASSERT_EQ(list().size(), 20u);
    const std::string text = host_fs::pins_for_child();
    size_t copies = 0;
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at + 1)) ++copies;
    EXPECT_EQ(copies, 1u) << text;
    host_fs::unpin_all();
    host_fs::pins_from_text(text.c_str());
    EXPECT_EQ(host_fs::pins_for_child(), text);
    // The same pin, its folder's record left out: nothing is read.
    const std::string pins_only = text.substr(text.find(';') + 1);
    ASSERT_EQ(pins_only.find(root), std::string::npos);
    host_fs::pins_from_text(pins_only.c_str());
    EXPECT_EQ(host_fs::pins_for_child(), "");
    host_fs::unpin_all();
}

// Opening a shown name to write: the shown file is emptied and written;
// once it is gone, nothing is made in its place; a file that took the name
// since is neither emptied nor written.
TEST_F(pinned_names, a_shown_name_opened_to_write_reaches_the_shown_file_or_makes_and_cuts_nothing) {
    const int write_new = O_WRONLY | O_CREAT | O_TRUNC;
    touch("A.TXT", "shown");
    touch("B.TXT", "shown");
    touch("C.TXT", "shown");
    list();
    int fd = host_fs::open_entry(path("A.TXT"), write_new, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "new", 3), 3);
    close(fd);
    EXPECT_EQ(content_of(path("A.TXT")), "new");

    ASSERT_EQ(std::remove(path("B.TXT").c_str()), 0);
    errno = 0;
    EXPECT_EQ(host_fs::open_entry(path("B.TXT"), write_new, 0644), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(access(path("B.TXT").c_str(), F_OK), -1) << "a file was made in place of the one shown";

    ASSERT_EQ(std::remove(path("C.TXT").c_str()), 0);
    touch("C.TXT", "another");
    EXPECT_EQ(host_fs::open_entry(path("C.TXT"), write_new, 0644), -1);
    EXPECT_EQ(content_of(path("C.TXT")), "another");
}

// DEL and REN act on the entry they found, through the folder it was found
// in: a file that took the name since, or the same file reached through
// another folder at the listed path, is left as it is.
TEST_F(pinned_names, remove_and_rename_act_only_on_the_entry_found) {
    touch("a.txt", "shown");
    touch("b.txt", "other");
    host_fs::entry_info found;
    ASSERT_TRUE(host_fs::stat_entry(path("a.txt"), "a.txt", &found));
    touch("swap.tmp", "took the name");
    ASSERT_EQ(rename(path("swap.tmp").c_str(), path("a.txt").c_str()), 0);
    errno = 0;
    EXPECT_FALSE(host_fs::remove_entry(path("a.txt"), found.identity));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(host_fs::rename_entry(path("a.txt"), found.identity, "c.txt"));
    EXPECT_EQ(content_of(path("a.txt")), "took the name");

    ASSERT_TRUE(host_fs::stat_entry(path("a.txt"), "a.txt", &found));
    EXPECT_FALSE(host_fs::rename_entry(path("a.txt"), found.identity, "b.txt")) << "never over another file";
    EXPECT_EQ(content_of(path("b.txt")), "other");
    ASSERT_TRUE(host_fs::rename_entry(path("a.txt"), found.identity, "c.txt"));
    EXPECT_EQ(content_of(path("c.txt")), "took the name");
    ASSERT_TRUE(host_fs::remove_entry(path("c.txt"), found.identity));
    EXPECT_NE(access(path("c.txt").c_str(), F_OK), 0);

    make_dir("sub");
    touch("sub/x.txt", "listed");
    dos_set_dta(&buffer);
    ASSERT_EQ(dos_find_first("D:SUB\\X.TXT", 0x1E), 0);
    ASSERT_TRUE(host_fs::stat_entry(path("sub/x.txt"), "x.txt", &found));
    host_fs::pin_listed(path("sub"), "X.TXT", "x.txt", found);
    // Another folder at the listed path, holding the same file by a hard link.
    ASSERT_EQ(rename(path("sub").c_str(), path("old").c_str()), 0);
    make_dir("sub");
    ASSERT_EQ(link(path("old/x.txt").c_str(), path("sub/x.txt").c_str()), 0);
    EXPECT_FALSE(host_fs::remove_entry(path("sub/x.txt"), found.identity));
    EXPECT_FALSE(host_fs::rename_entry(path("sub/x.txt"), found.identity, "y.txt"));
    EXPECT_EQ(access(path("sub/x.txt").c_str(), F_OK), 0);
    EXPECT_TRUE(host_fs::remove_entry(path("old/x.txt"), found.identity)) << "the listed folder, renamed, is still it";
}

// The same acts in a folder a command holds open for many files: the
// folder is checked once, when it is opened, and each act still holds the
// entry it found.
TEST_F(pinned_names, acts_in_a_held_folder_act_only_on_the_entry_found) {
    touch("a.txt", "shown");
    touch("b.txt", "other");
    host_fs::entry_info found;
    ASSERT_TRUE(host_fs::stat_entry(path("a.txt"), "a.txt", &found));
    host_fs::entry_folder folder;
    ASSERT_TRUE(host_fs::open_held_folder(root, &folder));
    touch("swap.tmp", "took the name");
    ASSERT_EQ(rename(path("swap.tmp").c_str(), path("a.txt").c_str()), 0);
    errno = 0;
    EXPECT_FALSE(host_fs::remove_entry_in(folder, "a.txt", found.identity));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(host_fs::rename_entry_in(folder, "a.txt", found.identity, "c.txt"));
    EXPECT_EQ(content_of(path("a.txt")), "took the name");

    ASSERT_TRUE(host_fs::stat_entry(path("a.txt"), "a.txt", &found));
    EXPECT_FALSE(host_fs::rename_entry_in(folder, "a.txt", found.identity, "b.txt")) << "never over another file";
    EXPECT_EQ(content_of(path("b.txt")), "other");
    ASSERT_TRUE(host_fs::rename_entry_in(folder, "a.txt", found.identity, "c.txt"));
    EXPECT_EQ(content_of(path("c.txt")), "took the name");
    ASSERT_TRUE(host_fs::remove_entry_in(folder, "c.txt", found.identity));
    EXPECT_NE(access(path("c.txt").c_str(), F_OK), 0);
    host_fs::close_held_folder(&folder);

    make_dir("sub");
    touch("sub/x.txt", "listed");
    dos_set_dta(&buffer);
    ASSERT_EQ(dos_find_first("D:SUB\\X.TXT", 0x1E), 0);
    ASSERT_TRUE(host_fs::stat_entry(path("sub/x.txt"), "x.txt", &found));
    host_fs::pin_listed(path("sub"), "X.TXT", "x.txt", found);
    // Another folder at the listed path, holding the same file by a hard
    // link, when the command comes to hold it.
    ASSERT_EQ(rename(path("sub").c_str(), path("old").c_str()), 0);
    make_dir("sub");
    ASSERT_EQ(link(path("old/x.txt").c_str(), path("sub/x.txt").c_str()), 0);
    host_fs::entry_folder other;
    if (host_fs::open_held_folder(path("sub"), &other)) {
        EXPECT_FALSE(host_fs::remove_entry_in(other, "x.txt", found.identity));
        EXPECT_FALSE(host_fs::rename_entry_in(other, "x.txt", found.identity, "y.txt"));
        host_fs::entry_check check;
        EXPECT_FALSE(host_fs::check_in_held_folder(other, "x.txt", &check));
        host_fs::close_held_folder(&other);
    }
    EXPECT_EQ(access(path("sub/x.txt").c_str(), F_OK), 0);
    host_fs::entry_folder listed;
    ASSERT_TRUE(host_fs::open_held_folder(path("old"), &listed));
    EXPECT_TRUE(host_fs::remove_entry_in(listed, "x.txt", found.identity)) << "the listed folder, renamed, is still it";
    host_fs::close_held_folder(&listed);
}

// A copy's complete temporary file takes the target's place only while the
// target is the file looked at, or, for a new target, while nothing has its
// name; and only the temporary file written, from the same folder.
TEST_F(pinned_names, a_finished_copy_replaces_only_the_target_it_looked_at) {
    auto temp_with = [&](const std::string& name, const std::string& content) {
        touch(name, content);
        const int fd = open(path(name).c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        return fd;
    };
    touch("t.txt", "old target");
    host_fs::file_identity looked_at;
    ASSERT_TRUE(host_fs::entry_identity(path("t.txt"), &looked_at));
    int fd = temp_with(".copy", "copied");
    touch("other", "took the name");
    ASSERT_EQ(rename(path("other").c_str(), path("t.txt").c_str()), 0);
    EXPECT_FALSE(host_fs::replace_entry(path("t.txt"), &looked_at, fd, ".copy"));
    EXPECT_EQ(content_of(path("t.txt")), "took the name");
    EXPECT_EQ(content_of(path(".copy")), "copied") << "the temporary file is left to its owner";

    ASSERT_TRUE(host_fs::entry_identity(path("t.txt"), &looked_at));
    EXPECT_TRUE(host_fs::replace_entry(path("t.txt"), &looked_at, fd, ".copy"));
    EXPECT_EQ(content_of(path("t.txt")), "copied");
    EXPECT_NE(access(path(".copy").c_str(), F_OK), 0);
    close(fd);

    // A new target whose name something has taken meanwhile.
    fd = temp_with(".copy2", "second copy");
    touch("new.txt", "arrived meanwhile");
    EXPECT_FALSE(host_fs::replace_entry(path("new.txt"), nullptr, fd, ".copy2"));
    EXPECT_EQ(content_of(path("new.txt")), "arrived meanwhile");
    EXPECT_TRUE(host_fs::replace_entry(path("fresh.txt"), nullptr, fd, ".copy2"));
    EXPECT_EQ(content_of(path("fresh.txt")), "second copy");
    close(fd);

    // A temporary name that holds another file than the one written.
    fd = temp_with(".copy3", "third copy");
    touch("swapped", "not the copy");
    ASSERT_EQ(rename(path("swapped").c_str(), path(".copy3").c_str()), 0);
    EXPECT_FALSE(host_fs::replace_entry(path("another.txt"), nullptr, fd, ".copy3"));
    EXPECT_NE(access(path("another.txt").c_str(), F_OK), 0);
    close(fd);
}

// A shown link has its attributes changed on the file it led to when it
// was listed, and on no file that has taken that file's place since.
TEST_F(pinned_names, attributes_set_through_a_shown_link_reach_only_the_file_it_led_to) {
    touch("file", "shown");
    ASSERT_EQ(symlink("file", path("link").c_str()), 0);
    list();
    auto write_bits = [&] {
        struct stat st;
        EXPECT_EQ(stat(path("file").c_str(), &st), 0);
        return st.st_mode & 0222;
    };
    ASSERT_EQ(dos_set_attributes("D:LINK", ATTR_READ_ONLY | ATTR_ARCHIVE), 0);
    EXPECT_EQ(write_bits(), 0u) << "the shown link's file is made read-only";
    ASSERT_EQ(dos_set_attributes("D:LINK", ATTR_ARCHIVE), 0);
    EXPECT_NE(write_bits(), 0u);

    touch("swap", "took its place");
    ASSERT_EQ(rename(path("swap").c_str(), path("file").c_str()), 0);
    EXPECT_NE(dos_set_attributes("D:LINK", ATTR_READ_ONLY | ATTR_ARCHIVE), 0);
    EXPECT_NE(write_bits(), 0u) << "the file that took the place of the link's file was changed";
    errno = 0;
    EXPECT_FALSE(host_fs::set_attributes(path("link"), ATTR_READ_ONLY | ATTR_ARCHIVE));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NE(write_bits(), 0u);
}
