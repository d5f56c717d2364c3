// What every write (COPY, ">" and ">>") does to its target: a read-only
// file and a symbolic link are refused; a file replaced keeps its owner,
// group, mode and DOS attributes.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "host_fs/dosattrib_record.h"
#include "support/xattr.h"
#include "tovacmd_fixture.h"

namespace {

class write_targets : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        outside = base + "/outside";
        ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
        write_file("a.txt", "new");
        write_file("ro.txt", "read-only");
        ASSERT_EQ(chmod(path("ro.txt").c_str(), 0444), 0);
        write_file("../outside/kept.txt", "outside");
        ASSERT_EQ(symlink((outside + "/kept.txt").c_str(), path("link.txt").c_str()), 0);
        ASSERT_EQ(symlink((outside + "/new.txt").c_str(), path("dang.txt").c_str()), 0);
        write_file("../d/a.txt", "read-only on D:");
        ASSERT_EQ(chmod((drive_d + "/a.txt").c_str(), 0444), 0);
    }

    std::string stored_attributes(const std::string& relative) const {
        char value[64];
        const ssize_t n = getxattr(path(relative).c_str(), "user.DOSATTRIB", value, sizeof value);
        return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
    }

    // Run on its own, or as tova runs it: with the names of C:\ as listed
    // now pinned.
    run_options started(bool pinned) const {
        run_options options;
        if (pinned) options.extra_env = {pins_of_listing()};
        return options;
    }

    std::string outside;
};

TEST_F(write_targets, a_read_only_file_or_a_link_is_refused) {
    struct refusal_case {
        const char* line;
        const char* out;
    };
    const refusal_case cases[] = {
        {"echo over > RO.TXT", "Access denied\r\n"},
        {"echo over >> RO.TXT", "Access denied\r\n"},
        {"copy A.TXT RO.TXT", "Access denied\r\n        0 file(s) copied\r\n"},
        {"copy A.TXT D:", "Access denied\r\n        0 file(s) copied\r\n"},
        {"copy A.TXT  D:\\A.TXT", "Access denied\r\n        0 file(s) copied\r\n"},  // as an update copies
        {"echo x > DANG.TXT", "Access denied\r\n"},
        {"echo x >> DANG.TXT", "Access denied\r\n"},
        {"copy A.TXT DANG.TXT", "Access denied\r\n        0 file(s) copied\r\n"},
        {"echo x > LINK.TXT", "Access denied\r\n"},
        {"echo x >> LINK.TXT", "Access denied\r\n"},
        {"copy A.TXT LINK.TXT", "Access denied\r\n        0 file(s) copied\r\n"},
    };
    for (const bool pinned : {false, true}) {
        const std::string how = pinned ? " (under the listing's pins)" : " (on its own)";
        for (const refusal_case& c : cases) {
            const run_result result = run_args({"/c", c.line}, started(pinned));
            EXPECT_EQ(result.status, 1) << c.line << how;
            EXPECT_EQ(result.out, c.out) << c.line << how;
            EXPECT_EQ(read_file("ro.txt"), "read-only") << c.line << how;
            EXPECT_EQ(read_file("../d/a.txt"), "read-only on D:") << c.line << how;
            EXPECT_EQ(read_file("../outside/kept.txt"), "outside") << c.line << how;
            EXPECT_FALSE(exists("../outside/new.txt")) << c.line << how;
        }
    }
    // DEL removes the link itself, never what it points to.
    EXPECT_EQ(run("del LINK.TXT").status, 0);
    EXPECT_EQ(run("del DANG.TXT").status, 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"a.txt", "ro.txt"}));
    EXPECT_EQ(read_file("../outside/kept.txt"), "outside");
}

// Read-only kept only in the DOS attribute record, as Samba keeps it (the
// mode stays writable), refuses every write and DEL just the same.
TEST_F(write_targets, a_file_the_attribute_record_marks_read_only_is_refused) {
    if (!support::keeps_user_xattrs(root)) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
    for (const std::string& record : {std::string("0x21"), std::string("0x21\0", 5)}) {
        write_file("rec.txt", "kept");
        ASSERT_TRUE(support::write_dosattrib(path("rec.txt"), record));
        for (const char* line : {"echo over > REC.TXT", "echo over >> REC.TXT", "copy A.TXT REC.TXT", "del REC.TXT"}) {
            const run_result result = run(line);
            EXPECT_EQ(result.status, 1) << line;
            EXPECT_EQ(result.out.substr(0, 15), "Access denied\r\n") << line;
            EXPECT_EQ(read_file("rec.txt"), "kept") << line;
        }
    }
}

// A file written over holds the new content alone, and one appended to
// keeps all it had, whether or not tova showed its name.
TEST_F(write_targets, an_existing_file_is_written_over_whole_or_appended_to) {
    struct write_case {
        const char* line;
        const char* content;  // of OLD.TXT afterwards
    };
    const write_case cases[] = {
        {"echo hi > OLD.TXT", "hi \r\n"},  // the blank before ">" is ECHO's
        {"echo hi >> OLD.TXT", "a longer old content\r\nhi \r\n"},
        {"copy A.TXT OLD.TXT", "new"},
        {"type A.TXT > OLD.TXT", "new"},
    };
    for (const bool pinned : {false, true}) {
        for (const write_case& c : cases) {
            write_file("old.txt", "a longer old content\r\n");
            const std::string how = pinned ? " (under the listing's pins)" : " (on its own)";
            const run_result result = run_args({"/c", c.line}, started(pinned));
            EXPECT_EQ(result.status, 0) << c.line << how << ": " << result.out;
            EXPECT_EQ(read_file("old.txt"), c.content) << c.line << how;
        }
    }
}

TEST_F(write_targets, a_replaced_file_keeps_its_owner_mode_and_attributes) {
    const bool root = geteuid() == 0;
    struct replace_case {
        const char* target;  // the host file under C:
        const char* line;
        mode_t mode;
        const char* attributes;        // user.DOSATTRIB as Samba or Wine wrote it
        const char* attributes_after;  // the same with archive set, as DOS sets it
    };
    const replace_case cases[] = {
        {"hidden.txt", "copy A.TXT HIDDEN.TXT", 0640, "0x22", "0x22"},
        {"sub/a.txt", "copy A.TXT SUB", 0604, "0x4", "0x24"},
        // Without a record: smbd's, with archive and the old file's birth
        // time as its creation time (checked against smbd elsewhere).
        {"sub/plain.txt", "copy A.TXT SUB\\PLAIN.TXT", 0755, "", nullptr},
    };
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    for (const replace_case& c : cases) {
        write_file(c.target, "old");
        ASSERT_EQ(chmod(path(c.target).c_str(), c.mode), 0);
        if (*c.attributes != '\0' &&
            setxattr(path(c.target).c_str(), "user.DOSATTRIB", c.attributes, strlen(c.attributes), 0) != 0) {
            GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
        }
        // Only root can hand a file to another user.
        const uid_t owner = root ? 65534 : geteuid();
        const gid_t group = root ? 65534 : getegid();
        ASSERT_EQ(chown(path(c.target).c_str(), owner, group), 0);
        const std::string other_link = path(c.target) + ".link";
        ASSERT_EQ(link(path(c.target).c_str(), other_link.c_str()), 0);

        const run_result result = run(c.line);
        EXPECT_EQ(result.status, 0) << c.line << ": " << result.out;
        EXPECT_EQ(read_file(c.target), "new") << c.line;
        struct stat info = {};
        ASSERT_EQ(stat(path(c.target).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.line;
        EXPECT_EQ(info.st_uid, owner) << c.line;
        EXPECT_EQ(info.st_gid, group) << c.line;
        if (c.attributes_after != nullptr) {
            EXPECT_EQ(stored_attributes(c.target), c.attributes_after) << c.line;
        } else {
            EXPECT_EQ(host_fs::dosattrib_bits(stored_attributes(c.target)), 0x20u) << c.line;
        }
        // The target is a new file: the other link keeps the old one.
        EXPECT_EQ(read_file(c.target + std::string(".link")), "old") << c.line;
    }
}

}  // namespace
