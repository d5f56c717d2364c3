#include "support/temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "support/xattr.h"

namespace support {

namespace {

// mkdir -p, each folder made with mode.
bool make_dirs(const std::string& path, mode_t mode) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(path.substr(0, slash), 0755)) return false;
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

}  // namespace

temp_tree::temp_tree(const std::string& prefix, const std::string& under, on_failure failed) : failed_(failed) {
    std::string name = (under.empty() ? temp_folder() : under) + "/" + prefix + "XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder " << name << ": " << std::strerror(errno);
        return;
    }
    char real[PATH_MAX];
    root_ = realpath(name.c_str(), real) ? real : name;
    chmod(root_.c_str(), 0755);
}

temp_tree::~temp_tree() {
    if (root_.empty()) return;
    if (failed_ == on_failure::keep && ::testing::Test::HasFailure()) {
        std::cerr << "the run is kept in " << root_ << "\n";
        return;
    }
    remove_tree(root_);
}

std::string current_test_name() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return "none";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

std::string temp_tree::path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
}

void temp_tree::make_dir(const std::string& relative, mode_t mode) const {
    const std::string full = path(relative);
    if (!make_dirs(full, mode) || chmod(full.c_str(), mode) != 0)
        ADD_FAILURE() << "cannot make folder " << full << ": " << std::strerror(errno);
}

void temp_tree::write(const std::string& relative, const std::string& content, mode_t mode) const {
    write_file(path(relative), content, mode);
}

void temp_tree::make_file(const std::string& relative, size_t size, time_t mtime) const {
    std::string content;
    char fill = 'a';
    for (size_t i = 0; i < size; ++i) {
        content += (i % 64 == 63) ? '\n' : fill;
        if (i % 64 == 63) fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    }
    make_file_with(relative, content, mtime);
}

void temp_tree::make_file_with(const std::string& relative, const std::string& content, time_t mtime) const {
    write(relative, content);
    set_mtime(relative, mtime);
}

void temp_tree::set_mtime(const std::string& relative, long long seconds, long nanoseconds) const {
    support::set_mtime(path(relative), seconds, nanoseconds);
}

void temp_tree::set_mode(const std::string& relative, mode_t mode) const {
    if (chmod(path(relative).c_str(), mode) != 0) ADD_FAILURE() << "cannot chmod " << relative;
}

void temp_tree::set_dosattrib(const std::string& relative, const std::string& text) const {
    if (!write_dosattrib(path(relative), text)) ADD_FAILURE() << "cannot set " << DOSATTRIB << " on " << relative;
}

void temp_tree::remove(const std::string& relative) const {
    if (unlink(path(relative).c_str()) != 0) ADD_FAILURE() << "cannot remove " << relative;
}

bool temp_tree::exists(const std::string& relative) const {
    struct stat st;
    return lstat(path(relative).c_str(), &st) == 0;
}

std::string temp_tree::read(const std::string& relative) const { return read_file(path(relative)); }

std::optional<time_t> temp_tree::mtime(const std::string& relative) const {
    struct stat st;
    if (stat(path(relative).c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim.tv_sec;
}

std::optional<mode_t> temp_tree::mode(const std::string& relative) const {
    struct stat st;
    if (stat(path(relative).c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 07777;
}

std::optional<unsigned> temp_tree::dos_attrib(const std::string& relative) const {
    return dosattrib_value(path(relative));
}

std::vector<std::string> temp_tree::names(const std::string& relative) const { return names_in(path(relative)); }

std::string temp_folder() {
    const char* tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

namespace {

tm broken_down(int year, int month, int day, int hour, int minute, int second) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

}  // namespace

time_t utc(int year, int month, int day, int hour, int minute, int second) {
    tm t = broken_down(year, month, day, hour, minute, second);
    return timegm(&t);
}

time_t utc(const std::string& stamp) {
    tm t{};
    std::istringstream in(stamp);
    in >> std::get_time(&t, "%Y-%m-%d %H:%M:%S");
    return timegm(&t);
}

time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    tm t = broken_down(year, month, day, hour, minute, second);
    t.tm_isdst = -1;
    return mktime(&t);
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

void remove_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // A folder a test made read-only would keep its entries.
        chmod(path.c_str(), 0700);
        for (const std::string& name : names_in(path)) remove_tree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::string read_file(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string& host_path, const std::string& content, mode_t mode) {
    const int fd = open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        ADD_FAILURE() << "cannot write " << host_path << ": " << std::strerror(errno);
        return;
    }
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != content.size()) ADD_FAILURE() << "cannot write " << host_path << " whole";
    if (chmod(host_path.c_str(), mode) != 0) ADD_FAILURE() << "cannot chmod " << host_path;
}

void write_script(const std::string& host_path, const std::string& body) {
    write_file(host_path, "#!/bin/sh\n" + body, 0755);
}

void set_mtime(const std::string& host_path, long long seconds, long nanoseconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    if (utimensat(AT_FDCWD, host_path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        ADD_FAILURE() << "cannot stamp " << host_path << ": " << std::strerror(errno);
}

}  // namespace support
