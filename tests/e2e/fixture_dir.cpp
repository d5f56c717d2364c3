/*
 * Builds a throwaway directory tree for a test and reads it back afterwards. The constructor
 * creates the root under /tmp, and the other methods join their relative path to it. Setup methods
 * report problems as non-fatal test failures, so the test runs on; the readers report a missing
 * file through their return value instead. Parent folders must exist before a file is written, and
 * the destructor removes the whole tree.
 */
#include "e2e/fixture_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace e2e {

namespace {

const char DOSATTRIB[] = "user.DOSATTRIB";

// Read-only directories would stop the removal of their contents.
void make_writable(const std::filesystem::path& dir) {
    std::error_code ec;
    chmod(dir.c_str(), 0755);
    for (auto it = std::filesystem::recursive_directory_iterator(
             dir, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // The chmod comes before the increment that descends, so even a mode 0000 directory can be
        // entered. Links are skipped because chmod follows them and would alter the target.
        if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
    }
}

}  // namespace

time_t utc(int year, int month, int day, int hour, int minute, int second) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm reads the fields as UTC whatever TZ says; June 2001 arrives as tm_year 101, tm_mon 5.
    return timegm(&t);
}

fixture_dir::fixture_dir() {
    // Eight letters and digits: the folder keeps its own name as a DOS name.
    char name[] = "/tmp/tvXXXXXX";
    if (mkdtemp(name) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    // mkdtemp has replaced the X's in place. An empty root_ tells the destructor that there is
    // nothing to remove.
    root_ = name;
}

fixture_dir::~fixture_dir() {
    if (root_.empty()) return;
    make_writable(root_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void fixture_dir::make_dir(const std::string& relative) const {
    std::error_code ec;
    std::filesystem::create_directories(path(relative), ec);
    if (ec) ADD_FAILURE() << "cannot make " << relative << ": " << ec.message();
}

void fixture_dir::make_file(const std::string& relative, size_t size, time_t mtime) const {
    std::string content;
    char fill = 'a';
    for (size_t i = 0; i < size; ++i) {
        // Size 130 gives 63 a's, a newline, 63 b's, a newline, then "cc".
        content += (i % 64 == 63) ? '\n' : fill;
        if (i % 64 == 63) fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    }
    make_file_with(relative, content, mtime);
}

void fixture_dir::make_file_with(const std::string& relative, const std::string& content, time_t mtime) const {
    {
        std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) ADD_FAILURE() << "cannot write " << relative;
    }
    // The block above closes the stream first; bytes flushed after the stamp would overwrite the
    // mtime.
    set_mtime(relative, mtime);
}

void fixture_dir::set_mtime(const std::string& relative, time_t mtime) const {
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    if (utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        ADD_FAILURE() << "cannot stamp " << relative;
}

void fixture_dir::set_mode(const std::string& relative, mode_t mode) const {
    if (chmod(path(relative).c_str(), mode) != 0) ADD_FAILURE() << "cannot chmod " << relative;
}

void fixture_dir::set_dos_attrib(const std::string& relative, unsigned attr) const {
    char text[8];
    snprintf(text, sizeof text, "0x%x", attr);
    // The length leaves out the terminating zero: 0x22 is stored as four bytes. Flags 0 creates or
    // replaces the attribute.
    if (setxattr(path(relative).c_str(), DOSATTRIB, text, strlen(text), 0) != 0)
        ADD_FAILURE() << "cannot set " << DOSATTRIB << " on " << relative;
}

bool fixture_dir::exists(const std::string& relative) const {
    struct stat st {};
    // lstat counts a dangling link as existing.
    return lstat(path(relative).c_str(), &st) == 0;
}

std::string fixture_dir::content(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream s;
    // An unopenable file yields "", just like an empty one.
    s << in.rdbuf();
    return s.str();
}

std::optional<time_t> fixture_dir::mtime(const std::string& relative) const {
    struct stat st {};
    if (stat(path(relative).c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim.tv_sec;
}

std::optional<mode_t> fixture_dir::mode(const std::string& relative) const {
    struct stat st {};
    if (stat(path(relative).c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 07777;
}

std::optional<unsigned> fixture_dir::dos_attrib(const std::string& relative) const {
    char text[64];
    // One byte stays free for the terminator; a value over 63 bytes fails and gives nullopt.
    ssize_t n = getxattr(path(relative).c_str(), DOSATTRIB, text, sizeof text - 1);
    if (n < 0) return std::nullopt;
    text[n] = 0;
    // Samba's text form, with or without a trailing zero byte.
    return static_cast<unsigned>(strtoul(text, nullptr, 16));
}

}  // namespace e2e
