// DOS attributes shared with the systems that really hold them: Samba's
// own encoder (python3-samba), a private smbd driven by smbclient, and an
// NTFS volume through ntfs-3g. Each peer is started by the test; where one
// cannot be had the test says why and is skipped.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "dos_vocabulary/dos_types.h"
#include "host/host_fs_fixture.h"
#include "host/paths.h"
#include "host/peers_fixture.h"
#include "host_fs/attributes.h"
#include "host_fs/for_tests.h"
#include "host_fs/paths.h"
#include "host_fs/scan.h"
#include "naming/code_page.h"
#include "support/process.h"
#include "support/xattr.h"

namespace {

using namespace peer_fixtures;

std::string hex_of(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

std::string from_hex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Samba's Python bindings, from Debian's own interpreter.
constexpr char SAMBA_PYTHON[] = "/usr/bin/python3";
constexpr char PACK[] = R"(
import sys
from samba.dcerpc import xattr
from samba import ndr
v = int(sys.argv[1])
d = xattr.DOSATTRIB()
d.version = v
info = getattr(xattr, "DosInfo2Old" if v == 2 else "DosInfo%d" % v)()
info.attrib = 0x22
info.create_time = 0x01bf53eb256d4000
if v >= 3: info.valid_flags = 0x11
if v == 2: info.name = "n"
if v <= 3: d.attrib_hex = "0x22"
d.info = info
print(ndr.ndr_pack(d).hex())
)";
constexpr char UNPACK[] = R"(
import sys
from samba.dcerpc import xattr
from samba import ndr
d = ndr.ndr_unpack(xattr.DOSATTRIB, bytes.fromhex(sys.argv[1]))
i = d.info
print("%d %x %x %s" % (d.version, i.attrib, i.create_time, d.attrib_hex or "-"))
)";

TEST_F(peers, records_samba_encodes_are_read_and_changed_in_place) {
    if (!run(std::string(SAMBA_PYTHON) + " -c 'import samba.ndr, samba.dcerpc.xattr'").ok) {
        GTEST_SKIP() << "Samba's Python bindings (python3-samba) are not installed";
    }
    if (!user_xattrs_here()) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
    for (int version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        const run_result packed = run(std::string(SAMBA_PYTHON) + " -c " + support::shell_quote(PACK) + " " +
                                      std::to_string(version));
        ASSERT_TRUE(packed.ok) << packed.out;
        touch("f");
        ASSERT_TRUE(support::write_dosattrib(path("f"), from_hex(packed.out.substr(0, packed.out.find('\n')))));
        EXPECT_EQ(attr_of("f"), ATTR_HIDDEN | ATTR_ARCHIVE);
        ASSERT_TRUE(host_fs::set_attributes(path("f"), ATTR_SYSTEM | ATTR_ARCHIVE));
        EXPECT_EQ(attr_of("f"), ATTR_SYSTEM | ATTR_ARCHIVE);
        // Samba reads the changed record: new bits, the same version and
        // creation time.
        const std::string value = support::read_dosattrib(path("f"));
        const run_result unpacked = run(std::string(SAMBA_PYTHON) + " -c " + support::shell_quote(UNPACK) + " " +
                                        hex_of(value));
        ASSERT_TRUE(unpacked.ok) << unpacked.out;
        const std::string hex = version <= 3 ? "0x24" : "-";
        EXPECT_EQ(unpacked.out, std::to_string(version) + " 24 1bf53eb256d4000 " + hex + "\n");
        ASSERT_EQ(unlink(path("f").c_str()), 0);
    }
}


TEST_F(samba_share, attributes_set_by_a_client_are_seen_and_ours_are_seen_by_clients) {
    touch("a.txt", "hi");
    touch("b.txt", "hi");
    const run_result set = smbclient("setmode a.txt +h; setmode b.txt +hs");
    ASSERT_TRUE(set.ok) << set.out;
    EXPECT_EQ(attr_of("a.txt") & (ATTR_HIDDEN | ATTR_SYSTEM), ATTR_HIDDEN);
    EXPECT_EQ(attr_of("b.txt") & (ATTR_HIDDEN | ATTR_SYSTEM), ATTR_HIDDEN | ATTR_SYSTEM);
    ASSERT_TRUE(host_fs::set_attributes(path("a.txt"), ATTR_SYSTEM | ATTR_ARCHIVE));
    EXPECT_EQ(allinfo("a.txt"), " SA (24)");
    // A file Samba never saw gets the hex text, which Samba reads.
    touch("c.txt", "hi");
    ASSERT_TRUE(host_fs::set_attributes(path("c.txt"), ATTR_HIDDEN | ATTR_ARCHIVE));
    EXPECT_EQ(support::read_dosattrib(path("c.txt")), "0x22");
    EXPECT_EQ(allinfo("c.txt"), " HA (22)");
}

// The writes of the interpreter that must refuse a read-only target; each
// is run in root as drive C: and gives its output.
const char* const WRITES_TO_R[] = {"copy x.txt r.txt", "echo new > r.txt", "echo new >> r.txt"};

// The interpreter's ATTRIB shows what a client set, and a client sees
// what ATTRIB set.
TEST_F(samba_share, attrib_shows_what_a_client_set_and_the_client_sees_its_change) {
    touch("a.txt", "hi");
    const run_result set = smbclient("setmode a.txt +hs");
    ASSERT_TRUE(set.ok) << set.out;
    const run_result shown = tovacmd_in(root, "attrib a.txt");
    ASSERT_TRUE(shown.ok) << shown.out;
    ASSERT_GE(shown.out.size(), 13u) << shown.out;
    EXPECT_EQ(shown.out.substr(5, 3), "SH ") << shown.out;
    EXPECT_EQ(shown.out.substr(13), "C:\\A.TXT\r\n") << shown.out;
    const run_result changed = tovacmd_in(root, "attrib -h -s +a a.txt");
    ASSERT_TRUE(changed.ok) << changed.out;
    EXPECT_EQ(allinfo("a.txt"), " A (20)");
}

TEST_F(samba_share, a_creation_time_samba_keeps_survives_our_change) {
    touch("b.txt", "hi");
    const run_result set = smbclient("utimes b.txt \"2000:01:01-00:00:00\" -1 -1 -1");
    ASSERT_TRUE(set.ok) << set.out;
    std::string created;
    allinfo("b.txt", &created);
    ASSERT_NE(created.find("2000"), std::string::npos) << created;
    ASSERT_TRUE(host_fs::set_attributes(path("b.txt"), ATTR_HIDDEN | ATTR_ARCHIVE));
    EXPECT_EQ(allinfo("b.txt", &created), " HA (22)");
    EXPECT_NE(created.find("Sat Jan  1 00:00:00 2000"), std::string::npos) << created;
}

// Samba keeps read-only in its record and leaves the mode writable; both
// sides see the one bit, and no write replaces a file either marks.
TEST_F(samba_share, read_only_is_one_bit_for_samba_and_for_us) {
    touch("r.txt", "old");
    touch("x.txt", "new");
    const run_result set = smbclient("setmode r.txt +r");
    ASSERT_TRUE(set.ok) << set.out;
    struct stat st;
    ASSERT_EQ(stat(path("r.txt").c_str(), &st), 0);
    ASSERT_NE(st.st_mode & S_IWUSR, 0u) << "smbd was meant to leave the mode alone";
    EXPECT_EQ(attr_of("r.txt") & ATTR_READ_ONLY, ATTR_READ_ONLY);
    for (const char* write : WRITES_TO_R) {
        const run_result r = tovacmd_in(root, write);
        EXPECT_FALSE(r.ok) << write;
        EXPECT_NE(r.out.find("Access denied"), std::string::npos) << write << ": " << r.out;
        EXPECT_EQ(support::read_file(path("r.txt")), "old") << write;
    }
    const run_result del = tovacmd_in(root, "del r.txt");
    EXPECT_NE(del.out.find("Access denied"), std::string::npos) << del.out;
    // Cleared here: Samba's clients may write it again, and so may we.
    ASSERT_TRUE(host_fs::set_attributes(path("r.txt"), ATTR_ARCHIVE));
    EXPECT_EQ(allinfo("r.txt"), " A (20)");
    EXPECT_EQ(attr_of("r.txt"), ATTR_ARCHIVE);
    EXPECT_TRUE(tovacmd_in(root, "copy x.txt r.txt").ok);
    EXPECT_EQ(support::read_file(path("r.txt")), "new");
    // Set here, without another change and on a file Samba never marked:
    // Samba's clients see it.
    touch("c.txt", "c");
    ASSERT_TRUE(host_fs::set_attributes(path("c.txt"), ATTR_READ_ONLY | ATTR_ARCHIVE));
    EXPECT_EQ(allinfo("c.txt"), " RA (21)");
    const run_result put = smbclient("put " + path("x.txt") + " c.txt");
    EXPECT_EQ(support::read_file(path("c.txt")), "c") << put.out;
    ASSERT_TRUE(host_fs::set_attributes(path("r.txt"), ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_ARCHIVE));
    EXPECT_EQ(allinfo("r.txt"), " RHA (23)");
    ASSERT_TRUE(host_fs::set_attributes(path("r.txt"), ATTR_HIDDEN | ATTR_ARCHIVE));
    EXPECT_EQ(allinfo("r.txt"), " HA (22)");
}

// The short name smbd gives its DOS clients (in CP850) is, for a host name
// that is 8.3 in that code page, the name itself; ours is that name in
// upper case, the same characters on both sides.
TEST_F(samba_share, natural_names_in_the_code_page_are_the_names_smbd_gives_dos_clients) {
    const char* const natural[] = {"caf\xc3\xa9.txt",
                                   "r\xc3\xa9sum\xc3\xa9.doc",
                                   "na\xc3\xafve.md",
                                   "stra\xc3\x9f"
                                   "e.txt",
                                   "\xc3\x85ngstr.dat",
                                   "readme.txt"};
    for (const char* name : natural) touch(name, "x");
    struct ascii_again {
        ~ascii_again() { host_fs::use_code_page("ascii"); }
    } restore;
    ASSERT_TRUE(host_fs::use_code_page("850"));
    std::map<std::string, std::string> ours;
    for (const auto& e : host_fs::list_directory(root, true)) ours[e.host_name] = e.dos_name;
    for (const char* name : natural) {
        const run_result r = smbclient(std::string("allinfo \"") + name + "\"");
        ASSERT_TRUE(r.ok) << r.out;
        const size_t at = r.out.find("altname: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string altname = r.out.substr(at + 9, r.out.find('\n', at) - at - 9);
        // smbd keeps the name's case; DOS reads it in upper case.
        std::string upper;
        for (size_t i = 0; i < altname.size();) {
            char bytes[2];
            const size_t n = host_fs::name_char_bytes(host_fs::next_utf8(altname, &i), true, bytes);
            ASSERT_GT(n, 0u) << altname;
            upper.append(bytes, n);
        }
        EXPECT_EQ(ours[name], upper) << name << ": smbd's " << altname;
        EXPECT_EQ(ours[name].find('~'), std::string::npos) << name;
    }
}

// A version 5 record whose valid flags lack the attribute bit: smbd still
// reports its word, and so do we; a change is seen by smbd.
TEST_F(samba_share, a_record_without_the_valid_bit_is_read_as_smbd_reads_it) {
    touch("v.txt", "v");
    std::string record("\0\0\x05\0\x05\0\0\0\x10\0\0\0\x21\0\0\0\0\x40\x6d\x25\xeb\x53\xbf\x01", 24);
    ASSERT_TRUE(support::write_dosattrib(path("v.txt"), record));
    EXPECT_EQ(allinfo("v.txt"), " RA (21)");
    EXPECT_EQ(attr_of("v.txt"), ATTR_READ_ONLY | ATTR_ARCHIVE);
    ASSERT_TRUE(host_fs::set_attributes(path("v.txt"), ATTR_SYSTEM | ATTR_ARCHIVE));
    EXPECT_EQ(allinfo("v.txt"), " SA (24)");
}


TEST_F(ntfs_volume, attributes_set_on_either_side_are_seen_on_the_other) {
    touch("a.txt", "hi");
    make_dir("d");
    EXPECT_EQ(attr_of("a.txt"), ATTR_ARCHIVE);
    // Set on the volume: read-only, hidden and system are seen.
    set_volume_word("a.txt", 0x27);
    EXPECT_EQ(attr_of("a.txt"), ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
    // Set here: they go to the volume's word, and nowhere else.
    ASSERT_TRUE(host_fs::set_attributes(path("a.txt"), ATTR_HIDDEN));
    EXPECT_EQ(volume_word("a.txt"), 0x02u);
    EXPECT_EQ(attr_of("a.txt"), ATTR_HIDDEN);
    ASSERT_TRUE(host_fs::set_attributes(path("a.txt"), ATTR_READ_ONLY | ATTR_SYSTEM | ATTR_ARCHIVE));
    EXPECT_EQ(volume_word("a.txt"), 0x25u);
    ASSERT_TRUE(host_fs::set_attributes(path("d"), ATTR_HIDDEN | ATTR_DIRECTORY));
    EXPECT_EQ(volume_word("d") & 0x37, 0x12u);
    EXPECT_EQ(attr_of("d"), ATTR_HIDDEN | ATTR_DIRECTORY);
    EXPECT_FALSE(has_dosattrib("a.txt"));
    EXPECT_FALSE(has_dosattrib("d"));
    // A file that replaces another takes its bits there too.
    touch("new.txt", "x");
    const int fd = open(path("new.txt").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(host_fs::copy_stored_attributes(path("a.txt"), fd));
    close(fd);
    EXPECT_EQ(volume_word("new.txt"), 0x25u);
    EXPECT_FALSE(has_dosattrib("new.txt"));
    // What Windows finds on the volume once it is put away.
    unmount();
    const run_result info = run("ntfsinfo -F /a.txt " + image);
    ASSERT_TRUE(info.ok) << info.out;
    EXPECT_NE(info.out.find("File attributes:\t READONLY SYSTEM ARCHIVE (0x00000025)"), std::string::npos) << info.out;
    const run_result streams = run("ntfsinfo -v -F /a.txt " + image + " | grep -c DOSATTRIB");
    EXPECT_EQ(streams.out, "0\n");
}

// Read-only in the volume's word refuses every write of the interpreter.
TEST_F(ntfs_volume, no_write_replaces_a_file_the_volume_marks_read_only) {
    touch("r.txt", "old");
    touch("x.txt", "new");
    set_volume_word("r.txt", 0x21);
    for (const char* write : WRITES_TO_R) {
        const run_result r = tovacmd_in(root, write);
        EXPECT_FALSE(r.ok) << write;
        EXPECT_NE(r.out.find("Access denied"), std::string::npos) << write << ": " << r.out;
        EXPECT_EQ(support::read_file(path("r.txt")), "old") << write;
    }
    EXPECT_EQ(volume_word("r.txt"), 0x21u);
}

// A replaced file keeps the short name and the attribute word the volume
// held for it, so that it is listed under the same DOS name.
TEST_F(ntfs_volume, a_replaced_file_keeps_its_short_name_and_word) {
    touch("long file name.txt", "old");
    touch("x.txt", "new");
    ASSERT_EQ(setxattr(path("long file name.txt").c_str(), "system.ntfs_dos_name", "LONGFI~1.TXT", 12, 0), 0)
        << strerror(errno);
    set_volume_word("long file name.txt", 0x22);
    const run_result copied = tovacmd_in(root, "copy X.TXT LONGFI~1.TXT");
    ASSERT_TRUE(copied.ok) << copied.out;
    EXPECT_EQ(support::read_file(path("long file name.txt")), "new");
    char name[16] = {};
    const ssize_t n = getxattr(path("long file name.txt").c_str(), "system.ntfs_dos_name", name, sizeof name - 1);
    EXPECT_EQ(std::string(name, n > 0 ? static_cast<size_t>(n) : 0), "LONGFI~1.TXT");
    EXPECT_EQ(volume_word("long file name.txt") & 0x37, 0x22u);
    EXPECT_EQ(host_fs::lookup(root, "LONGFI~1.TXT"), "long file name.txt");
}

// A copy named by its source, into a folder that holds the source's host
// name under the volume's short name, replaces that file: no twin appears,
// in either direction.
TEST_F(ntfs_volume, a_copy_named_by_its_source_replaces_the_file_of_its_host_name) {
    const std::string other = host::parent_of(image) + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    const std::string name = "long file name.txt";
    support::write_file(other + "/" + name, "from other");
    touch(name, "on the volume");
    ASSERT_EQ(setxattr(path(name).c_str(), "system.ntfs_dos_name", "LONGFI~1.TXT", 12, 0), 0) << strerror(errno);
    const std::string alias = host_fs::dos_name_of(other, name);
    ASSERT_NE(alias, "LONGFI~1.TXT");
    const std::string drives = "cd " + support::shell_quote(root) + " && TOVA_DRIVES='C=" + root + ";D=" + other +
                               "' " + TOVACMD_PATH + " /c ";
    const run_result to_volume = run(drives + support::shell_quote("copy D:\\" + alias + " C:\\"));
    EXPECT_TRUE(to_volume.ok) << to_volume.out;
    EXPECT_EQ(support::read_file(path(name)), "from other");
    support::write_file(path(name), "back");
    const run_result from_volume = run(drives + support::shell_quote("copy C:\\LONGFI~1.TXT D:\\"));
    EXPECT_TRUE(from_volume.ok) << from_volume.out;
    EXPECT_EQ(support::read_file(other + "/" + name), "back");
    std::set<std::string> on_volume;
    for (const auto& e : host_fs::list_directory(root, true)) on_volume.insert(e.host_name);
    EXPECT_EQ(on_volume, std::set<std::string>{name});
    std::set<std::string> in_other;
    for (const auto& e : host_fs::list_directory(other, true)) in_other.insert(e.host_name);
    EXPECT_EQ(in_other, std::set<std::string>{name});
}

// The interpreter's ATTRIB reads and changes the volume's own word.
TEST_F(ntfs_volume, attrib_shows_and_changes_the_volumes_word) {
    touch("a.txt", "hi");
    set_volume_word("a.txt", 0x27);
    const run_result shown = tovacmd_in(root, "attrib");
    ASSERT_TRUE(shown.ok) << shown.out;
    EXPECT_EQ(shown.out, "  A  SHR     C:\\A.TXT\r\n");
    const run_result changed = tovacmd_in(root, "attrib -r -s a.txt");
    ASSERT_TRUE(changed.ok) << changed.out;
    EXPECT_EQ(volume_word("a.txt"), 0x22u);
    EXPECT_FALSE(has_dosattrib("a.txt"));
}

// Short names the volume holds, set as Windows would have made them: they
// are the DOS names, found by either case and through the drive, shown by
// DIR; the aliases of the other entries never have only digits after their
// "~", so that none can meet a name of the volume's.
TEST_F(ntfs_volume, the_volumes_short_names_are_shown_and_found) {
    touch("long file name.txt", "long");
    make_dir("Program Files");
    touch("Program Files/inner.txt", "inner");
    touch("plain.txt", "plain");
    std::string digits;  // a name whose first alias elsewhere is all digits after "~"
    for (int k = 0; digits.empty(); ++k) {
        const std::string name = "Digits " + std::to_string(k) + ".txt";
        const std::string alias = host_fs::alias_for(name, 0);
        if (alias.find_first_not_of("0123456789", alias.find('~') + 1) == alias.find('.')) digits = name;
    }
    touch(digits, "d");
    for (const auto& [host, short_name] :
         {std::pair<std::string, std::string>{"long file name.txt", "LONGFI~1.TXT"}, {"Program Files", "PROGRA~1"}}) {
        ASSERT_EQ(setxattr(path(host).c_str(), "system.ntfs_dos_name", short_name.data(), short_name.size(), 0), 0)
            << host << ": " << strerror(errno);
    }
    std::map<std::string, std::string> names;
    for (const auto& e : host_fs::list_directory(root, true)) names[e.host_name] = e.dos_name;
    EXPECT_EQ(names["long file name.txt"], "LONGFI~1.TXT");
    EXPECT_EQ(names["Program Files"], "PROGRA~1");
    EXPECT_EQ(names["plain.txt"], "PLAIN.TXT");
    EXPECT_NE(names[digits], host_fs::alias_for(digits, 0));
    EXPECT_EQ(names[digits].substr(0, 6), "DIGIT~");
    for (const auto& [host, dos] : names) {
        EXPECT_EQ(host_fs::lookup(root, dos), host) << dos;
        EXPECT_EQ(host_fs::lookup(root, ascii_lower(dos)), host) << dos;
    }
    // A folder of the volume reached through a link from outside it.
    const std::string link = host::parent_of(image) + "/to-volume";
    ASSERT_EQ(symlink(root.c_str(), link.c_str()), 0);
    EXPECT_EQ(host_fs::dos_name_of(link, "long file name.txt"), "LONGFI~1.TXT");
    EXPECT_EQ(host_fs::lookup(link, "PROGRA~1"), "Program Files");
    map_drives("C=" + root);
    EXPECT_EQ(host_fs::resolve("C:\\PROGRA~1\\INNER.TXT").host_path, path("Program Files/inner.txt"));
    EXPECT_EQ(host_fs::resolve("c:\\longfi~1.txt").host_path, path("long file name.txt"));

    // What the interpreter shows and does with them.
    const std::string tovacmd = "cd " + support::shell_quote(root) + " && TOVA_DRIVES='C=" + root + "' " +
                                TOVACMD_PATH + " /c ";
    const run_result dir = tovacmd_in(root, "dir");
    EXPECT_NE(dir.out.find("LONGFI~1 TXT         4"), std::string::npos) << dir.out;
    EXPECT_NE(dir.out.find("PROGRA~1     <DIR>"), std::string::npos) << dir.out;
    const run_result typed = tovacmd_in(root, "type longfi~1.txt");
    EXPECT_EQ(typed.out, "long") << typed.out;
    const run_result copied = tovacmd_in(root, "copy LONGFI~1.TXT PROGRA~1");
    EXPECT_TRUE(copied.ok) << copied.out;
    EXPECT_EQ(support::read_file(path("Program Files/long file name.txt")), "long");
}

// The volume's short name is the DOS name whenever it holds one, even
// where the host name is itself 8.3 in the code page: Windows' DOS
// programs see CAFE~1.TXT, and so do ours.
TEST_F(ntfs_volume, a_short_name_the_volume_holds_is_the_dos_name_of_a_natural_name_too) {
    struct ascii_again {
        ~ascii_again() { host_fs::use_code_page("ascii"); }
    } restore;
    ASSERT_TRUE(host_fs::use_code_page("850"));
    const std::pair<std::string, std::string> named[] = {{"caf\xc3\xa9.txt", "CAFE~1.TXT"},
                                                         {"stra\xc3\x9f"
                                                          "e.txt",
                                                          "STRAE~1.TXT"},
                                                         {"Readme.txt", "README~1.TXT"}};
    for (const auto& [host, short_name] : named) {
        touch(host, host);
        ASSERT_EQ(setxattr(path(host).c_str(), "system.ntfs_dos_name", short_name.data(), short_name.size(), 0), 0)
            << host << ": " << strerror(errno);
    }
    touch("plain.txt", "plain");
    std::map<std::string, std::string> names;
    for (const auto& e : host_fs::list_directory(root, true)) names[e.host_name] = e.dos_name;
    EXPECT_EQ(names["plain.txt"], "PLAIN.TXT");
    for (const auto& [host, short_name] : named) {
        EXPECT_EQ(names[host], short_name) << host;
        EXPECT_EQ(host_fs::lookup(root, short_name), host) << short_name;
        const run_result typed = tovacmd_in(root, "type " + ascii_lower(short_name));
        EXPECT_EQ(typed.out, host) << short_name;
    }
    const run_result dir = tovacmd_in(root, "dir");
    EXPECT_NE(dir.out.find("CAFE~1   TXT"), std::string::npos) << dir.out;
}

}  // namespace
