// A fresh temporary folder per test, removed again at the end whatever
// the modes inside it, with the small file helpers the tests need.
#pragma once
#include <sys/types.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

namespace support {

// What becomes of the folder when the test has failed.
enum class on_failure {
    remove,
    keep,  // left for a look, and its path told on standard error
};

class temp_tree {
public:
    // A folder named prefix and six random letters and digits, below
    // `under` (TMPDIR, else /tmp, when empty), by its real path. Other
    // users may enter it, for the runs as an unprivileged user. Fails the
    // test (and leaves root() empty) when it cannot be made.
    explicit temp_tree(const std::string& prefix = "tova-", const std::string& under = "",
                       on_failure failed = on_failure::remove);
    ~temp_tree();
    temp_tree(const temp_tree&) = delete;
    temp_tree& operator=(const temp_tree&) = delete;

    const std::string& root() const { return root_; }
    // "" is the root itself.
    std::string path(const std::string& relative) const;

    // A folder and the folders above it; mode on the last one.
    void make_dir(const std::string& relative, mode_t mode = 0755) const;
    void write(const std::string& relative, const std::string& content, mode_t mode = 0644) const;
    // A file of exactly `size` bytes, lines of a repeated fill letter.
    void make_file(const std::string& relative, size_t size, time_t mtime) const;
    void make_file_with(const std::string& relative, const std::string& content, time_t mtime) const;
    void set_mtime(const std::string& relative, long long seconds, long nanoseconds = 0) const;
    void set_mode(const std::string& relative, mode_t mode) const;
    // The raw user.DOSATTRIB text ("0x22").
    void set_dosattrib(const std::string& relative, const std::string& text) const;
    void remove(const std::string& relative) const;

    bool exists(const std::string& relative) const;
    std::string read(const std::string& relative) const;
    std::optional<time_t> mtime(const std::string& relative) const;
    std::optional<mode_t> mode(const std::string& relative) const;
    // user.DOSATTRIB as a number; nothing when the entry has none.
    std::optional<unsigned> dos_attrib(const std::string& relative) const;
    // The host names in a folder, "." and ".." left out, sorted.
    std::vector<std::string> names(const std::string& relative = "") const;

private:
    std::string root_;
    on_failure failed_;
};

// The running test's suite and name, '/' made '_', to name its folders.
std::string current_test_name();

// TMPDIR, else /tmp.
std::string temp_folder();

// Seconds since the epoch of a UTC date and time, given as numbers or as
// "YYYY-MM-DD HH:MM:SS".
time_t utc(int year, int month, int day, int hour, int minute, int second);
time_t utc(const std::string& stamp);
// Seconds since the epoch of a date and time on the local clock, summer
// time as the time zone has it then.
time_t local_time(int year, int month, int day, int hour, int minute, int second);

// Removes a tree whatever the modes inside it.
void remove_tree(const std::string& path);

// Whole files by host path; a file that cannot be read reads as "".
std::string read_file(const std::string& host_path);
// Fails the test when the file cannot be written whole.
void write_file(const std::string& host_path, const std::string& content, mode_t mode = 0644);
// An executable "#!/bin/sh" script.
void write_script(const std::string& host_path, const std::string& body);
// Modification and access time, the entry itself when it is a link.
void set_mtime(const std::string& host_path, long long seconds, long nanoseconds = 0);

// The host names in a folder, "." and ".." left out, sorted.
std::vector<std::string> names_in(const std::string& dir);

}  // namespace support
