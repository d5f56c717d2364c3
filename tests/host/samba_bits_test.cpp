// Read-only, hidden, system and archive as smbd reads and keeps them, set
// and cleared from both sides: by us (ATTRIB), by a client (smbclient
// setmode) and by chmod; on a disk folder and on an ntfs-3g volume, where
// smbd keeps its record as a stream.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dos_vocabulary/dos_types.h"
#include "host/peers_fixture.h"
#include "support/process.h"
#include "support/xattr.h"

namespace {

using namespace peer_fixtures;

constexpr unsigned DOS_BITS = ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;

// The bits of allinfo's "attributes: RHA (23)": the number in brackets.
unsigned bits_of(const std::string& attributes) {
    const size_t open = attributes.find('(');
    if (open == std::string::npos) return 0x100;  // never a DOS word: the comparison fails
    return static_cast<unsigned>(std::strtoul(attributes.c_str() + open + 1, nullptr, 16)) & DOS_BITS;
}

// One change made from one side.
struct change {
    const char* label;
    const char* tovacmd;  // an ATTRIB line, or null
    const char* setmode;  // smbclient's setmode modes, or null
    mode_t chmod_clear;   // mode bits chmod takes away
    mode_t chmod_give;    // and gives
};

const change CHANGES[] = {
    {"attrib +r", "attrib +r f.txt", nullptr, 0, 0},
    {"attrib -r", "attrib -r f.txt", nullptr, 0, 0},
    {"setmode +r", nullptr, "+r", 0, 0},
    {"setmode -r", nullptr, "-r", 0, 0},
    {"chmod a-w", nullptr, nullptr, 0222, 0},
    {"chmod u+w", nullptr, nullptr, 0, 0200},
    {"attrib +h +s", "attrib +h +s f.txt", nullptr, 0, 0},
    {"setmode -h", nullptr, "-h", 0, 0},
};

// Where a file with a record stands before the change.
struct start {
    const char* label;
    const char* tovacmd;
    const char* setmode;
};
const start STARTS[] = {
    {"archive only", nullptr, nullptr},
    {"read-only by us", "attrib +r f.txt", nullptr},
    {"read-only by a client", nullptr, "+r"},
    {"hidden by a client, mode without write bits", nullptr, "+h"},
};

class smbd_bits : public samba_share {
protected:
    void apply(const char* tovacmd, const char* setmode, mode_t clear, mode_t give) {
        if (tovacmd != nullptr) {
            const run_result r = tovacmd_in(root, tovacmd);
            ASSERT_TRUE(r.ok) << tovacmd << ": " << r.out;
        }
        if (setmode != nullptr) {
            const run_result r = smbclient(std::string("setmode f.txt ") + setmode);
            ASSERT_TRUE(r.ok) << setmode << ": " << r.out;
        }
        if ((clear | give) != 0) {
            struct stat st;
            ASSERT_EQ(stat(path("f.txt").c_str(), &st), 0);
            ASSERT_EQ(chmod(path("f.txt").c_str(), ((st.st_mode & 07777) & ~clear) | give), 0);
        }
    }
};

// The table of every start and every change: for a file with a record, we
// and smbd report the same bits in each cell, and a write is refused
// exactly where both say read-only.
TEST_F(smbd_bits, read_only_set_and_cleared_from_either_side_agrees_with_smbd) {
    for (const start& from : STARTS) {
        for (const change& c : CHANGES) {
            SCOPED_TRACE(std::string(from.label) + ", then " + c.label);
            touch("f.txt", "old");
            // The record, as a client's first change leaves it.
            apply(nullptr, "+a", 0, 0);
            ASSERT_FALSE(support::read_dosattrib(path("f.txt")).empty());
            const bool no_write_bits = std::string(from.label).find("without write bits") != std::string::npos;
            apply(from.tovacmd, from.setmode, no_write_bits ? 0222 : 0, 0);
            apply(c.tovacmd, c.setmode, c.chmod_clear, c.chmod_give);
            const unsigned smbd = bits_of(allinfo("f.txt"));
            EXPECT_EQ(attr_of("f.txt") & DOS_BITS, smbd);
            const run_result appended = tovacmd_in(root, "echo more >> f.txt");
            EXPECT_EQ(appended.ok, (smbd & ATTR_READ_ONLY) == 0) << appended.out;
            if (!appended.ok) {
                EXPECT_NE(appended.out.find("Access denied"), std::string::npos) << appended.out;
            }
            ASSERT_EQ(unlink(path("f.txt").c_str()), 0);
        }
    }
}

// Without a record, read-only is the owner's write bit: ATTRIB changes it
// there, and leaves the record that Samba's clients read.
TEST_F(smbd_bits, without_a_record_read_only_is_the_owners_write_bit) {
    touch("g.txt", "old");
    // The group's write bit does not make it writable for DOS.
    ASSERT_EQ(chmod(path("g.txt").c_str(), 0464), 0);
    EXPECT_EQ(attr_of("g.txt"), ATTR_READ_ONLY | ATTR_ARCHIVE);
    const run_result cleared = tovacmd_in(root, "attrib -r g.txt");
    ASSERT_TRUE(cleared.ok) << cleared.out;
    struct stat st;
    ASSERT_EQ(stat(path("g.txt").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(attr_of("g.txt"), ATTR_ARCHIVE);
    const run_result set = tovacmd_in(root, "attrib +r g.txt");
    ASSERT_TRUE(set.ok) << set.out;
    ASSERT_EQ(stat(path("g.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(allinfo("g.txt"), " RA (21)");
}

// A folder's hidden and system bits change as DOS's ATTRIB and Windows
// clients change them, and its read-only leaves the folder open to new
// files, as DOS does.
TEST_F(smbd_bits, attrib_changes_a_folders_bits) {
    make_dir("SUB");
    const run_result hidden = tovacmd_in(root, "attrib +h +s SUB");
    ASSERT_TRUE(hidden.ok) << hidden.out;
    EXPECT_EQ(allinfo("SUB"), " HSD (16)");
    EXPECT_EQ(attr_of("SUB"), ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM);
    const run_result shown = tovacmd_in(root, "attrib sub");
    EXPECT_EQ(shown.out, "     SH      C:\\SUB\r\n");
    const run_result read_only = tovacmd_in(root, "attrib -s +r SUB");
    ASSERT_TRUE(read_only.ok) << read_only.out;
    EXPECT_EQ(allinfo("SUB"), " RHD (13)");
    const run_result inside = tovacmd_in(root, "echo x > SUB\\NEW.TXT");
    EXPECT_TRUE(inside.ok) << inside.out;
    const run_result set = smbclient("setmode SUB -h");
    ASSERT_TRUE(set.ok) << set.out;
    EXPECT_EQ(attr_of("SUB"), ATTR_DIRECTORY | ATTR_READ_ONLY);
}

// Records smbd cannot read (cut short, of a later version) give its
// clients no bits at all, whatever their text says, and so they give us
// none; the forms it reads agree too.
TEST_F(smbd_bits, records_smbd_cannot_read_give_no_bits_as_for_smbd) {
    const std::string v5("\0\0\x05\0\x05\0\0\0\x10\0\0\0\x21\0\0\0\0\x40\x6d\x25\xeb\x53\xbf\x01", 24);
    const std::string later = std::string("0x22\0\0\x09\0\x09\0\0\0", 12) + std::string(44, '\0');
    const std::string forms[] = {v5.substr(0, 20),
                                 v5.substr(0, 12),
                                 std::string("0x22\0\x03\0\x03\0\0\0\x01", 13),
                                 std::string("0x22\0\0", 6),
                                 later,
                                 v5,
                                 std::string("0x22\0", 5),
                                 "0x23"};
    for (const std::string& form : forms) {
        SCOPED_TRACE(form.size());
        touch("p.txt", "x");
        // The owner's execute bit, which smbd's "map archive" reads where
        // it falls back on the mode: it does not.
        ASSERT_EQ(chmod(path("p.txt").c_str(), 0744), 0);
        ASSERT_TRUE(support::write_dosattrib(path("p.txt"), form));
        EXPECT_EQ(attr_of("p.txt") & DOS_BITS, bits_of(allinfo("p.txt")));
        ASSERT_EQ(unlink(path("p.txt").c_str()), 0);
    }
}

// smbd serving an ntfs-3g volume keeps its clients' bits in user.DOSATTRIB,
// which the volume holds as a named stream: we read and change it beside
// the volume's own word, and read-only from either refuses writes.
class smbd_on_ntfs : public ntfs_volume {
protected:
    void SetUp() override {
        ntfs_volume::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string why = smbd.start(root, make_temp());
        if (!why.empty()) GTEST_SKIP() << why;
    }
    void TearDown() override {
        smbd.stop();
        ntfs_volume::TearDown();
    }
    smbd_server smbd;
};

TEST_F(smbd_on_ntfs, bits_set_through_smbd_are_ours_and_ours_are_smbds) {
    touch("a.txt", "hi");
    touch("x.txt", "new");
    const run_result set = smbd.smbclient("setmode a.txt +hr");
    ASSERT_TRUE(set.ok) << set.out;
    ASSERT_EQ(smbd.allinfo("a.txt"), " RH (3)");
    EXPECT_EQ(attr_of("a.txt"), ATTR_READ_ONLY | ATTR_HIDDEN);
    // DEL finds no hidden file by its name, as DOS's does not; the writes
    // are refused for the read-only bit.
    const std::pair<const char*, const char*> writes[] = {
        {"del a.txt", "File not found"}, {"echo x >> a.txt", "Access denied"}, {"echo x > a.txt", "Access denied"}};
    for (const auto& [write, refusal] : writes) {
        const run_result r = tovacmd_in(root, write);
        EXPECT_FALSE(r.ok) << write;
        EXPECT_NE(r.out.find(refusal), std::string::npos) << write << ": " << r.out;
        EXPECT_EQ(support::read_file(path("a.txt")), "hi") << write;
    }
    const run_result cleared = tovacmd_in(root, "attrib -r -h +s a.txt");
    ASSERT_TRUE(cleared.ok) << cleared.out;
    EXPECT_EQ(smbd.allinfo("a.txt"), " S (4)");
    EXPECT_EQ(volume_word("a.txt") & 0x27, 0x04u);
    // Read-only in the volume's word alone, as Windows sets it, holds too.
    set_volume_word("a.txt", 0x21);
    EXPECT_EQ(attr_of("a.txt") & ATTR_READ_ONLY, ATTR_READ_ONLY);
    const run_result refused = tovacmd_in(root, "copy x.txt a.txt");
    EXPECT_NE(refused.out.find("Access denied"), std::string::npos) << refused.out;
    EXPECT_EQ(support::read_file(path("a.txt")), "hi");
}

}  // namespace
