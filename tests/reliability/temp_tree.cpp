/*
 * Gives a test a private directory on the host and the means to fill, read, snapshot and delete
 * it. The members of temp_tree turn a relative name into a host path with path() and leave file
 * contents and removal to the free functions. A snapshot walks a tree into a map sorted by
 * relative path; one taken before a run and one after it go to tree_difference, which lists the
 * changes. Snapshots and removal treat a link found inside the tree as an entry of its own and do
 * not follow it.
 */
#include "reliability/temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rel {

temp_tree::temp_tree() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tova-rel-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer
    // rather than the string itself.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = buffer.data();
    // Other users (the unprivileged runs) must be able to enter it.
    chmod(root_.c_str(), 0755);
}

temp_tree::~temp_tree() { remove_tree(root_); }

std::string temp_tree::path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
}

void temp_tree::write(const std::string& relative, const std::string& content, mode_t mode) const {
    write_host_file(path(relative), content, mode);
}

std::string temp_tree::read(const std::string& relative) const { return read_host_file(path(relative)); }

// Uses lstat, so a link counts as existing even when its target is missing.
bool temp_tree::exists(const std::string& relative) const {
    struct stat st;
    return lstat(path(relative).c_str(), &st) == 0;
}

// The umask can take bits away from the mode given to mkdir; the chmod sets it exactly. A
// directory that is already there just gets the new mode. Parents are not created.
void temp_tree::make_dir(const std::string& relative, mode_t mode) const {
    mkdir(path(relative).c_str(), mode);
    chmod(path(relative).c_str(), mode);
}

std::vector<std::string> temp_tree::names(const std::string& relative) const {
    std::vector<std::string> out;
    DIR* dir = opendir(path(relative).c_str());
    if (!dir) return out;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name != "." && name != "..") out.push_back(name);
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// Adds what lies below dir to state, keyed by the path relative to the first directory: "b" inside
// "a" becomes "a/b". The first directory itself gets no entry, and one that cannot be opened adds
// nothing.
void snapshot_into(const std::string& dir, const std::string& prefix, tree_state* state) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    // Closed before the recursion, so a deep tree does not hold one open directory per level.
    closedir(d);
    for (const std::string& name : names) {
        const std::string full = dir + "/" + name;
        const std::string key = prefix.empty() ? name : prefix + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) continue;
        entry_state s;
        s.mode = st.st_mode & 07777;
        s.size = st.st_size;
        // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005, so two writes
        // within the same second can still be told apart.
        s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        char attr[64];
        ssize_t n = lgetxattr(full.c_str(), "user.DOSATTRIB", attr, sizeof attr);
        if (n > 0) s.dosattrib.assign(attr, static_cast<size_t>(n));
        if (S_ISREG(st.st_mode)) {
            s.kind = 'f';
            s.content = read_host_file(full);
        } else if (S_ISDIR(st.st_mode)) {
            s.kind = 'd';
            s.size = 0;
            s.mtime_ns = 0;  // changes with every entry made or removed inside
        } else if (S_ISLNK(st.st_mode)) {
            s.kind = 'l';
        } else {
            s.kind = 'o';
        }
        (*state)[key] = s;
        // The kind comes from lstat, so a link to a directory is 'l' and is not entered; a link
        // cycle cannot cause endless recursion.
        if (s.kind == 'd') snapshot_into(full, key, state);
    }
}

// Escapes bytes outside printable ASCII, so a line feed in a name becomes \x0a and cannot break
// the one line per entry of the report.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

tree_state snapshot(const std::string& dir) {
    tree_state state;
    snapshot_into(dir, "", &state);
    return state;
}

// The first pass finds entries that are gone or changed, the second those that are new. Each pass
// follows the map's order, so equal snapshots give equal text. A renamed file shows up as one
// "gone" and one "new" line.
std::string tree_difference(const tree_state& before, const tree_state& after) {
    std::ostringstream out;
    for (const auto& [name, s] : before) {
        auto it = after.find(name);
        if (it == after.end()) {
            out << "gone: " << printable(name) << "\n";
        } else if (!(it->second == s)) {
            out << "changed: " << printable(name) << "\n";
        }
    }
    for (const auto& [name, s] : after) {
        if (!before.count(name)) out << "new: " << printable(name) << "\n";
    }
    return out.str();
}

// Does nothing when the path is missing. It reports no failure, and the destructor of temp_tree
// relies on it for cleaning up.
void remove_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // Listing a directory and deleting its entries needs read, write and search permission,
        // which a test may have taken away.
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            // The names are collected first, so that entries are not deleted while readdir is
            // still going through the directory.
            std::vector<std::string> names;
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(d);
            for (const std::string& name : names) remove_tree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// A file that cannot be opened reads as "", the same as an empty one; use temp_tree::exists to
// tell them apart.
std::string read_host_file(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_host_file(const std::string& host_path, const std::string& content, mode_t mode) {
    int fd = open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) throw std::runtime_error("cannot write " + host_path);
    size_t done = 0;
    // One write may take only part of the data, so the loop goes on from the byte after the last
    // one accepted.
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    // The mode given to open applies only to a newly created file and is cut by the umask; this
    // sets it exactly in both cases.
    chmod(host_path.c_str(), mode);
}

void write_script(const std::string& host_path, const std::string& body) {
    write_host_file(host_path, "#!/bin/sh\n" + body, 0755);
}

}  // namespace rel
