// What the interpreter's writes keep and set, held against the systems
// that read it: getfacl and getfattr for ACLs and extended attributes, a
// private smbd (with smbclient) for the archive and read-only bits its
// clients see, an ntfs-3g volume for the creation time Windows shows.
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "dos_vocabulary/dos_types.h"
#include "host/peers_fixture.h"
#include "support/process.h"
#include "support/xattr.h"

namespace {

using namespace peer_fixtures;

// The writes that replace an existing file, and those that write one in
// place or make it.
const char* const REPLACING_WRITES[] = {"copy src.txt d.txt", "echo x > d.txt"};

// What getfacl and getfattr say of a file: its ACL (numeric), and every
// extended attribute but the DOS record, which a write changes (archive).
std::string acl_and_xattrs(const std::string& file) {
    const std::string quoted = support::shell_quote(file);
    const run_result acl = run("getfacl -n --absolute-names " + quoted);
    const run_result xattrs = run("getfattr --absolute-names -d -m - -e hex " + quoted + " | grep -v DOSATTRIB");
    return acl.out + "--\n" + xattrs.out;
}

class replaced_files : public peers {
protected:
    void SetUp() override {
        peers::SetUp();
        if (!have("getfacl") || !have("setfacl") || !have("getfattr") || !have("setfattr")) {
            GTEST_SKIP() << "getfacl/setfacl or getfattr/setfattr (Debian acl, attr) missing";
        }
        if (!user_xattrs_here()) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
        touch("src.txt", "new content\r\n");
    }

    // A target with a POSIX ACL whose mask gives the group more than its
    // entry, a user attribute, and (as root) a trusted and a security one.
    void make_target(const std::string& name) {
        touch(name, "old");
        ASSERT_EQ(chmod(path(name).c_str(), 0640), 0);
        const run_result acl = run("setfacl -m u:nobody:rw-,g::r--,m::rw- " + support::shell_quote(path(name)));
        if (!acl.ok) GTEST_SKIP() << "the temporary folder keeps no POSIX ACLs: " << acl.out;
        ASSERT_EQ(setxattr(path(name).c_str(), "user.other", "kept", 4, 0), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(setxattr(path(name).c_str(), "trusted.tova", "t", 1, 0), 0);
            ASSERT_EQ(setxattr(path(name).c_str(), "security.tova", "s", 1, 0), 0);
            ASSERT_EQ(chown(path(name).c_str(), 65534, 65534), 0);
        }
    }
};

TEST_F(replaced_files, keep_their_acl_extended_attributes_owner_and_group_bits) {
    for (const char* write : REPLACING_WRITES) {
        SCOPED_TRACE(write);
        make_target("d.txt");
        if (IsSkipped()) return;
        struct stat before;
        ASSERT_EQ(stat(path("d.txt").c_str(), &before), 0);
        const std::string kept = acl_and_xattrs(path("d.txt"));
        ASSERT_NE(kept.find("user:65534:rw-"), std::string::npos) << kept;
        ASSERT_NE(kept.find("user.other"), std::string::npos) << kept;

        const run_result r = tovacmd_in(root, write);
        ASSERT_TRUE(r.ok) << r.out;
        EXPECT_NE(support::read_file(path("d.txt")), "old");
        struct stat after;
        ASSERT_EQ(stat(path("d.txt").c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "a replace makes a new file";
        EXPECT_EQ(acl_and_xattrs(path("d.txt")), kept);
        // The group bits are the ACL's mask: no wider than before.
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        ASSERT_EQ(unlink(path("d.txt").c_str()), 0);
    }
}

// A user who may not give the new file the target's group cannot replace
// it without widening the group's reach: the replace is refused, saying
// so, and the target stays as it was.
TEST_F(replaced_files, are_refused_where_their_group_cannot_be_kept) {
    if (geteuid() != 0 || !have("setpriv")) GTEST_SKIP() << "needs root and setpriv to run as another user";
    ASSERT_EQ(chmod(root.c_str(), 0777), 0);
    touch("d.txt", "old");
    ASSERT_EQ(chown(path("d.txt").c_str(), 65534, 0), 0);
    ASSERT_EQ(chmod(path("d.txt").c_str(), 0664), 0);
    ASSERT_EQ(chown(path("src.txt").c_str(), 65534, 65534), 0);
    for (const char* write : REPLACING_WRITES) {
        SCOPED_TRACE(write);
        const run_result r = run("cd " + support::shell_quote(root) +
                                 " && setpriv --reuid=65534 --regid=65534 --clear-groups env TOVA_DRIVES='C=" + root +
                                 "' " + TOVACMD_PATH + " /c " + support::shell_quote(write));
        EXPECT_FALSE(r.ok) << r.out;
        EXPECT_NE(r.out.find("Cannot keep the target's permissions and attributes"), std::string::npos) << r.out;
        EXPECT_EQ(support::read_file(path("d.txt")), "old");
        struct stat st;
        ASSERT_EQ(stat(path("d.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, 0u);
    }
}

// The ntfs-3g volume keeps the creation time Windows shows as "Date
// created" in system.ntfs_crtime_be; a replaced file keeps it.
TEST_F(ntfs_volume, a_replaced_file_keeps_its_creation_time) {
    // 2000-01-01 in NTFS's 100 ns units since 1601, big-endian.
    const unsigned char created[8] = {0x01, 0xbf, 0x53, 0xeb, 0x25, 0x6d, 0x40, 0x00};
    touch("src.txt", "new content\r\n");
    for (const char* write : REPLACING_WRITES) {
        SCOPED_TRACE(write);
        touch("d.txt", "old");
        ASSERT_EQ(setxattr(path("d.txt").c_str(), "system.ntfs_crtime_be", created, sizeof created, 0), 0);
        ASSERT_EQ(setxattr(path("d.txt").c_str(), "user.other", "kept", 4, 0), 0);
        const run_result r = tovacmd_in(root, write);
        ASSERT_TRUE(r.ok) << r.out;
        EXPECT_NE(support::read_file(path("d.txt")), "old");
        const run_result shown = run("getfattr --absolute-names -n system.ntfs_crtime_be -e hex " +
                                     support::shell_quote(path("d.txt")));
        EXPECT_NE(shown.out.find("system.ntfs_crtime_be=0x01bf53eb256d4000"), std::string::npos) << shown.out;
        const run_result other = run("getfattr --absolute-names -n user.other " + support::shell_quote(path("d.txt")));
        EXPECT_NE(other.out.find("user.other=\"kept\""), std::string::npos) << other.out;
        EXPECT_EQ(volume_word("d.txt") & 0x20, 0x20u);
        ASSERT_EQ(unlink(path("d.txt").c_str()), 0);
    }
}

// Every file COPY, ">" and ">>" write or make shows the archive bit to
// smbd's clients, whether smbd maps archive to the mode or not; a record
// that was there keeps its other bits and its creation time.
class archive_for_smbd : public samba_share, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        extra_config = std::string("  map archive = ") + GetParam() + "\n";
        samba_share::SetUp();
    }
};

TEST_P(archive_for_smbd, every_file_written_or_made_shows_archive) {
    touch("src.txt", "new\r\n");
    const char* const made[] = {"copy src.txt made1.txt", "echo x > made2.txt", "echo x >> made3.txt"};
    for (const char* write : made) {
        const run_result r = tovacmd_in(root, write);
        ASSERT_TRUE(r.ok) << write << ": " << r.out;
    }
    for (const char* name : {"made1.txt", "made2.txt", "made3.txt"}) EXPECT_EQ(allinfo(name), " A (20)") << name;
    // Many files made in one folder at once.
    touch("a.src", "a");
    touch("b.src", "b");
    make_dir("out");
    const run_result many = tovacmd_in(root, "copy *.src out");
    ASSERT_TRUE(many.ok) << many.out;
    for (const char* name : {"out\\a.src", "out\\b.src"}) EXPECT_EQ(allinfo(name), " A (20)") << name;
    // Files smbd knew, archive cleared by a client, hidden and with a
    // creation time of its record: written, they show archive again.
    const char* const written[] = {"copy src.txt d.txt", "echo x > d.txt", "echo x >> d.txt"};
    for (const char* write : written) {
        SCOPED_TRACE(write);
        touch("d.txt", "old");
        const run_result set = smbclient(
            "setmode d.txt -a; setmode d.txt +h; utimes d.txt \"2000:01:01-00:00:00\" -1 -1 -1");
        ASSERT_TRUE(set.ok) << set.out;
        std::string created;
        ASSERT_EQ(allinfo("d.txt", &created), " H (2)");
        ASSERT_NE(created.find("2000"), std::string::npos) << created;
        const run_result r = tovacmd_in(root, write);
        ASSERT_TRUE(r.ok) << r.out;
        std::string created_after;
        EXPECT_EQ(allinfo("d.txt", &created_after), " HA (22)");
        EXPECT_EQ(created_after, created);
        ASSERT_EQ(unlink(path("d.txt").c_str()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(map_archive, archive_for_smbd, ::testing::Values("yes", "no"));

// A file smbd keeps no record for shows its birth time as its creation
// time; replaced, it shows the old one's still.
TEST_F(samba_share, a_replaced_file_without_a_record_keeps_the_creation_time_smbd_showed) {
    touch("src.txt", "new\r\n");
    for (const char* write : REPLACING_WRITES) {
        SCOPED_TRACE(write);
        touch("d.txt", "old");
        ASSERT_TRUE(support::read_dosattrib(path("d.txt")).empty());
        std::string created;
        allinfo("d.txt", &created);
        // smbd shows whole seconds: the new file is made in a later one.
        const time_t made = time(nullptr);
        while (time(nullptr) == made) support::sleep_ms(20);
        const run_result r = tovacmd_in(root, write);
        ASSERT_TRUE(r.ok) << r.out;
        std::string created_after;
        EXPECT_EQ(allinfo("d.txt", &created_after), " A (20)");
        EXPECT_EQ(created_after, created);
        ASSERT_EQ(unlink(path("d.txt").c_str()), 0);
    }
}

}  // namespace
