// A fresh temporary directory per test, filled with files of fixed sizes
// and stamps, removed again at the end.
#pragma once
#include <sys/types.h>
#include <time.h>

#include <optional>
#include <string>

namespace e2e {

// Seconds since the epoch of a UTC date and time (tova runs with TZ=UTC0).
time_t utc(int year, int month, int day, int hour, int minute, int second);

class fixture_dir {
public:
    fixture_dir();
    ~fixture_dir();
    fixture_dir(const fixture_dir&) = delete;
    fixture_dir& operator=(const fixture_dir&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    void make_dir(const std::string& relative) const;
    // A file of exactly `size` bytes, its content a repeated fill letter.
    void make_file(const std::string& relative, size_t size, time_t mtime) const;
    void make_file_with(const std::string& relative, const std::string& content, time_t mtime) const;
    void set_mtime(const std::string& relative, time_t mtime) const;
    void set_mode(const std::string& relative, mode_t mode) const;
    // Writes user.DOSATTRIB in its hex text form ("0x22").
    void set_dos_attrib(const std::string& relative, unsigned attr) const;

    bool exists(const std::string& relative) const;
    std::string content(const std::string& relative) const;
    std::optional<time_t> mtime(const std::string& relative) const;
    std::optional<mode_t> mode(const std::string& relative) const;
    // user.DOSATTRIB as a number; nothing when the file has none.
    std::optional<unsigned> dos_attrib(const std::string& relative) const;

private:
    std::string root_;
};

}  // namespace e2e
