// DOS attributes, stamps and sizes of host entries. A volume that holds
// DOS attributes itself (NTFS, through ntfs-3g or the kernel's ntfs3) keeps
// read-only, hidden, system and archive there, and in a Samba record smbd
// left there as a stream. Elsewhere they live in user.DOSATTRIB, in the
// forms Samba and Wine read and write, read as smbd reads them with its
// defaults: on a file that has the record, the record alone says all four
// (the mode's write bits are then an access matter); on one without it,
// read-only is the owner's missing write bit.
#include "host_fs/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "dos_vocabulary/dos_types.h"
#include "host/paths.h"
#include "host_fs/attributes_internal.h"
#include "host_fs/dosattrib_record.h"
#include "host_fs/files.h"
#include "host_fs/identity.h"
#include "host_fs/identity_internal.h"
#include "host_fs/stamps.h"

namespace host_fs {
namespace {

constexpr char XATTR_NAME[] = "user.DOSATTRIB";
constexpr char VOLUME_XATTR_NAME[] = "system.ntfs_attrib_be";
constexpr uint8_t KEPT_IN_XATTR = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
constexpr uint8_t KEPT_BY_VOLUME = ATTR_READ_ONLY | KEPT_IN_XATTR;
constexpr mode_t WRITE_BITS = S_IWUSR | S_IWGRP | S_IWOTH;
#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x4000U
#endif

bool refuses_xattrs(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM; }

// The whole user.DOSATTRIB value; nothing when there is none. Samba's
// records are larger than the hex text, so the size is asked first, and
// asked again should the value grow meanwhile.
std::optional<std::string> read_stored(const std::string& host_path) {
    for (;;) {
        const ssize_t size = getxattr(host_path.c_str(), XATTR_NAME, nullptr, 0);
        if (size == 0) errno = ENODATA;
        if (size <= 0) return std::nullopt;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t n = getxattr(host_path.c_str(), XATTR_NAME, value.data(), value.size());
        if (n < 0 && errno == ERANGE) continue;
        if (n <= 0) return std::nullopt;
        value.resize(static_cast<size_t>(n));
        return value;
    }
}

// The attribute byte stored for the entry, or -1 when there is none.
int stored_attributes(const std::string& host_path) {
    const std::optional<std::string> value = read_stored(host_path);
    if (!value) return -1;
    const std::optional<uint32_t> bits = dosattrib_bits(*value);
    return bits ? static_cast<int>(*bits & 0xFF) : -1;
}

// The volume's own attribute word for the entry, or nothing.
std::optional<uint32_t> volume_word(const std::string& host_path) {
    unsigned char be[4];
    if (getxattr(host_path.c_str(), VOLUME_XATTR_NAME, be, sizeof be) != static_cast<ssize_t>(sizeof be)) {
        return std::nullopt;
    }
    return (uint32_t{be[0]} << 24) | (uint32_t{be[1]} << 16) | (uint32_t{be[2]} << 8) | be[3];
}

bool write_volume_word(const std::string& host_path, uint32_t word) {
    const unsigned char be[4] = {static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
                                 static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
    return setxattr(host_path.c_str(), VOLUME_XATTR_NAME, be, sizeof be, 0) == 0;
}

// Whether the entry's volume holds DOS attributes itself. Over FUSE every
// extended attribute read is costly, so the answer is kept per mount
// (device and mount id, the kernel's unique one where it has it) once a read says
// it plainly: the volume's word, or a file system without such words.
struct volume_answer {
    uint64_t dev = 0;
    uint64_t mount = 0;
    bool holds = false;
};

bool volume_holds_attributes(const struct statx& st, const std::string& host_path) {
    static volume_answer known[8];
    static unsigned next = 0;
    const uint64_t dev = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    const uint64_t mount = (st.stx_mask & (STATX_MNT_ID | STATX_MNT_ID_UNIQUE)) ? st.stx_mnt_id : 0;
    for (const volume_answer& a : known) {
        if (a.dev == dev && a.mount == mount && (a.dev | a.mount) != 0) return a.holds;
    }
    const bool holds = volume_word(host_path).has_value();
    if (holds || refuses_xattrs(errno) || errno == ENODATA) {
        known[next] = volume_answer{dev, mount, holds};
        next = (next + 1) % (sizeof known / sizeof known[0]);
    }
    return holds;
}

// A host name beginning with "." is hidden; the directory's own "." and
// ".." are not.
bool dot_hidden(const std::string& host_name) {
    return !host_name.empty() && host_name[0] == '.' && host_name != "." && host_name != "..";
}

bool forced_system(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

}  // namespace

bool mode_is_read_only(unsigned mode) { return (mode & S_IWUSR) == 0; }

namespace {

// A mount id never reused where the kernel gives one.
constexpr unsigned STAT_MASK = STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID_UNIQUE;

// The bits the volume or user.DOSATTRIB hold for an entry that is there
// (read-only also from the mode bits where the volume holds none).
uint8_t held_attributes(const struct statx& st, const std::string& host_path) {
    const mode_t mode = st.stx_mode;
    const uint8_t directory = S_ISDIR(mode) ? ATTR_DIRECTORY : 0;
    const int stored = stored_attributes(host_path);
    if (volume_holds_attributes(st, host_path)) {
        const std::optional<uint32_t> word = volume_word(host_path);
        // A record smbd keeps beside the word says what its clients see;
        // read-only from either holds.
        if (word && stored >= 0) {
            return directory | (static_cast<uint8_t>(stored) & KEPT_BY_VOLUME) |
                   (static_cast<uint8_t>(*word) & ATTR_READ_ONLY);
        }
        if (word) return directory | (static_cast<uint8_t>(*word) & KEPT_BY_VOLUME);
    }
    if (stored >= 0) return directory | (static_cast<uint8_t>(stored) & KEPT_BY_VOLUME);
    // Without the attribute a file counts as changed since the last backup;
    // a directory, as on DOS, does not.
    const uint8_t unstored = directory ? 0 : static_cast<uint8_t>(ATTR_ARCHIVE);
    return directory | unstored | (mode_is_read_only(mode) ? ATTR_READ_ONLY : 0);
}

}  // namespace

bool stat_entry(const std::string& host_path, const std::string& host_name, entry_info* info) {
    // One call gives the attributes and the identity a listing pins.
    struct statx link_st;
    if (statx(AT_FDCWD, host_path.c_str(), AT_SYMLINK_NOFOLLOW, STAT_MASK, &link_st) != 0) return false;
    info->identity = identity_from_statx(link_st);
    // Only a link needs a second look, at what it points to.
    bool dangling = false;
    info->target = file_identity();
    struct statx target_st;
    const struct statx* shown = &link_st;
    if (S_ISLNK(link_st.stx_mode)) {
        dangling = statx(AT_FDCWD, host_path.c_str(), 0, STAT_MASK, &target_st) != 0;
        if (!dangling) {
            shown = &target_st;
            info->target = identity_from_statx(target_st);
        }
    }
    const mode_t mode = shown->stx_mode;
    uint8_t attr = dangling ? static_cast<uint8_t>(ATTR_ARCHIVE) : held_attributes(*shown, host_path);
    if (dot_hidden(host_name)) attr |= ATTR_HIDDEN;
    if (!dangling && forced_system(mode)) attr |= ATTR_SYSTEM;
    info->attr = attr;
    info->size = (dangling || !S_ISREG(mode)) ? 0 : shown->stx_size;
    stamp_from_time(shown->stx_mtime.tv_sec, &info->date, &info->time);
    return true;
}

namespace {

// Writes the DOS bits (directory included, as Samba keeps it) into
// user.DOSATTRIB, in the form it already has.
bool write_stored(const std::string& host_path, uint8_t full) {
    const std::optional<std::string> old = read_stored(host_path);
    const std::optional<std::string> value = dosattrib_with_bits(old ? *old : std::string(), full);
    if (!value) {
        errno = EINVAL;  // a record this cannot change without losing what it holds
        return false;
    }
    return setxattr(host_path.c_str(), XATTR_NAME, value->data(), value->size(), 0) == 0 || refuses_xattrs(errno);
}

// On a volume that holds DOS attributes they change in its word, and in a
// Samba record smbd keeps there, where there is one (nothing is added):
// the word keeps every bit but read-only, hidden, system and archive.
bool set_volume_attributes(const std::string& host_path, uint8_t attr, bool directory) {
    // The record first: ntfs-3g marks a file archive when a stream of it
    // is written.
    const int stored = stored_attributes(host_path);
    const uint8_t full = (attr & KEPT_BY_VOLUME) | (directory ? ATTR_DIRECTORY : 0);
    if (stored >= 0 && (static_cast<uint8_t>(stored) & (KEPT_BY_VOLUME | ATTR_DIRECTORY)) != full &&
        !write_stored(host_path, full)) {
        return false;
    }
    const std::optional<uint32_t> word = volume_word(host_path);
    if (!word) return false;
    const uint32_t wanted = (*word & ~uint32_t{KEPT_BY_VOLUME}) | (attr & KEPT_BY_VOLUME);
    return wanted == *word || write_volume_word(host_path, wanted);
}

// host_path names the file to change (perhaps through /proc), host_name the
// entry as its folder holds it. The record holds all four bits, as smbd
// keeps them, and the mode is left to its owner; only a file without the
// record has read-only in the owner's write bit: +R clears the write bits
// and writes the record too (so that Samba's clients see it), -R gives the
// owner the bit again. A folder's read-only is never its mode's: DOS lets
// files be made in a folder marked so.
bool set_attributes_at(const std::string& host_path, const std::string& host_name, uint8_t attr) {
    struct statx st;
    if (statx(AT_FDCWD, host_path.c_str(), 0, STAT_MASK, &st) != 0) return false;
    const bool directory = S_ISDIR(st.stx_mode);
    if (volume_holds_attributes(st, host_path)) return set_volume_attributes(host_path, attr, directory);
    const mode_t mode = st.stx_mode & 07777;
    const int stored = stored_attributes(host_path);
    const bool read_only = (attr & ATTR_READ_ONLY) != 0;
    const bool mode_read_only = !directory && mode_is_read_only(mode);
    const uint8_t current = stored >= 0 ? static_cast<uint8_t>(stored) & KEPT_BY_VOLUME
                                        : (directory ? 0 : ATTR_ARCHIVE) | (mode_read_only ? ATTR_READ_ONLY : 0);
    const uint8_t forced = (dot_hidden(host_name) ? ATTR_HIDDEN : 0) | (forced_system(st.stx_mode) ? ATTR_SYSTEM : 0);
    const uint8_t wanted_bits = attr & KEPT_BY_VOLUME;
    // The mode changes only where it held the bit, or where Tova's own +R
    // took the write bits that -R gives back.
    mode_t wanted = mode;
    if (!directory && read_only && stored < 0) wanted &= ~WRITE_BITS;
    if (!directory && !read_only && (current & ATTR_READ_ONLY) != 0 && mode_read_only) wanted |= S_IWUSR;

    // Writing user attributes needs write permission: the mode's write bit
    // comes first, the clearing of them last. Only a change is written, so
    // that a file system without extended attributes still takes a
    // read-only change.
    if (wanted != mode && (wanted & S_IWUSR) != 0 && chmod(host_path.c_str(), wanted) != 0) return false;
    // A file without the record needs none where its mode says it all.
    const bool mode_says_it = stored < 0 && !directory && wanted_bits == ATTR_ARCHIVE;
    if ((wanted_bits | forced) != (current | forced) && !mode_says_it &&
        !write_stored(host_path, wanted_bits | (directory ? ATTR_DIRECTORY : 0))) {
        return false;
    }
    if (wanted != mode && (wanted & S_IWUSR) == 0 && chmod(host_path.c_str(), wanted) != 0) return false;
    return true;
}

// The file held open is the one found: the entry itself, or the file a
// link found pointed to.
bool holds_found(int fd, const entry_info& found) {
    struct statx st;
    if (statx(fd, "", AT_EMPTY_PATH, STAT_MASK, &st) != 0) return false;
    const file_identity held = identity_from_statx(st);
    return held == found.identity || (found.target != file_identity() && held == found.target);
}

// found, when given, is what the entry must still be.
bool set_attributes_held(const std::string& host_path, const entry_info* found, uint8_t attr) {
    // The entry is taken once, as the listing pinned it; every change then
    // goes to that file through its descriptor's name in /proc, so that
    // nothing swapped in meanwhile is changed. A link the listing showed
    // changes the file it pointed to then (open_entry follows it to that
    // file only).
    const int fd = open_entry(host_path, O_PATH);
    if (fd < 0) return false;
    if (found != nullptr && !holds_found(fd, *found)) {
        close(fd);
        errno = ENOENT;
        return false;
    }
    const std::string host_name = host::base_name(host_path);
    struct stat st;
    std::string held = "/proc/self/fd/" + std::to_string(fd);
    if (stat(held.c_str(), &st) != 0) held = host_path;
    const bool done = set_attributes_at(held, host_name, attr);
    const int error = errno;  // the caller tells the refusal by it
    close(fd);
    errno = error;
    return done;
}

}  // namespace

bool set_attributes(const std::string& host_path, uint8_t attr) {
    return set_attributes_held(host_path, nullptr, attr);
}

bool set_found_attributes(const std::string& host_path, const entry_info& found, uint8_t attr) {
    return set_attributes_held(host_path, &found, attr);
}

bool held_read_only(const std::string& host_path) {
    struct statx st;
    if (statx(AT_FDCWD, host_path.c_str(), 0, STAT_MASK, &st) != 0) return false;
    return (held_attributes(st, host_path) & ATTR_READ_ONLY) != 0;
}

bool volume_keeps_dos_attributes(const std::string& host_path) {
    struct statx st;
    return statx(AT_FDCWD, host_path.c_str(), 0, STAT_MASK, &st) == 0 && volume_holds_attributes(st, host_path);
}

bool copy_stored_attributes(const std::string& from_path, int to_fd) {
    // On a volume that holds DOS attributes the replacing file takes the
    // volume's bits; the stored value goes as it is, wherever there is one.
    const std::string to_path = "/proc/self/fd/" + std::to_string(to_fd);
    struct statx st;
    if (statx(AT_FDCWD, from_path.c_str(), 0, STAT_MASK, &st) != 0) return false;
    if (volume_holds_attributes(st, from_path)) {
        const std::optional<uint32_t> word = volume_word(from_path);
        if (word && !set_volume_attributes(to_path, static_cast<uint8_t>(*word), false)) return false;
    }
    const std::optional<std::string> value = read_stored(from_path);
    if (value) return fsetxattr(to_fd, XATTR_NAME, value->data(), value->size(), 0) == 0;
    if (errno != ENODATA) return refuses_xattrs(errno);
    // Without a record smbd takes a file's birth time for its creation
    // time: the new file gets smbd's record of the old one's, with the bits
    // the old one had.
    if (volume_holds_attributes(st, from_path) || (st.stx_mask & STATX_BTIME) == 0 || S_ISDIR(st.stx_mode)) {
        return true;
    }
    constexpr uint64_t NT_EPOCH_SECONDS = 11644473600u;
    const uint64_t created = (static_cast<uint64_t>(st.stx_btime.tv_sec) + NT_EPOCH_SECONDS) * 10000000u +
                             st.stx_btime.tv_nsec / 100;
    const uint8_t bits = ATTR_ARCHIVE | (mode_is_read_only(st.stx_mode) ? ATTR_READ_ONLY : 0);
    const std::string record = dosattrib_record_v5(bits, created);
    return fsetxattr(to_fd, XATTR_NAME, record.data(), record.size(), 0) == 0 || refuses_xattrs(errno);
}

bool mark_archive(int fd) {
    const std::string held = "/proc/self/fd/" + std::to_string(fd);
    struct statx st;
    if (statx(fd, "", AT_EMPTY_PATH, STAT_MASK, &st) != 0) return false;
    const bool directory = S_ISDIR(st.stx_mode);
    const int stored = stored_attributes(held);
    if (volume_holds_attributes(st, held)) {
        const std::optional<uint32_t> word = volume_word(held);
        if (!word) return false;
        const uint8_t bits = static_cast<uint8_t>(stored >= 0 ? stored : *word);
        return set_volume_attributes(held, (bits & KEPT_BY_VOLUME) | ATTR_ARCHIVE | (*word & ATTR_READ_ONLY),
                                     directory);
    }
    // A file without the record gets the hex text, as smbd and Windows
    // read it; the other bits and fields of one that has it stay.
    const uint8_t bits = stored >= 0 ? static_cast<uint8_t>(stored) & KEPT_BY_VOLUME : 0;
    if (stored >= 0 && (bits & ATTR_ARCHIVE) != 0) return true;
    const std::optional<std::string> old = read_stored(held);
    const std::optional<std::string> value = dosattrib_with_bits(
        old ? *old : std::string(), bits | ATTR_ARCHIVE | (directory ? ATTR_DIRECTORY : 0));
    if (!value) return true;  // a record this cannot change is left as it is
    return fsetxattr(fd, XATTR_NAME, value->data(), value->size(), 0) == 0 || refuses_xattrs(errno);
}

}  // namespace host_fs
