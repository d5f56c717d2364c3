// A real scratch directory mapped as drive D:, for the host file-system
// tests. The process's working directory and the drive state are put back
// afterwards, since the DOS machine moves the working directory itself.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_fs/drives.h"
#include "host_fs/scan.h"
#include "naming/matching.h"
#include "support/temp_tree.h"
#include "support/xattr.h"

inline std::string ascii_upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

inline std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

using dos_entries = std::vector<host_fs::dos_entry>;

// A listing as host name -> DOS name.
inline std::map<std::string, std::string> by_host(const dos_entries& list) {
    std::map<std::string, std::string> names;
    for (const auto& e : list) names[e.host_name] = e.dos_name;
    return names;
}

// What a scan streams, batch after batch, for a pattern.
inline dos_entries streamed(const std::string& dir, const std::string& pattern) {
    dos_entries out;
    host_fs::scan_directory(dir, true, pattern, [&](const host_fs::dos_entry& e) {
        out.push_back(e);
        return true;
    });
    return out;
}

// Streaming a pattern gives, in order, the entries of the whole listing
// that the pattern matches, by the same names.
inline void expect_streamed_as_listed(const std::string& dir, const dos_entries& whole, const std::string& pattern) {
    dos_entries expected;
    for (const auto& e : whole) {
        if (host_fs::pattern_matches(pattern, e.dos_name)) expected.push_back(e);
    }
    dos_entries got = streamed(dir, pattern);
    ASSERT_EQ(got.size(), expected.size()) << pattern;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].host_name, expected[i].host_name) << pattern << " #" << i;
        EXPECT_EQ(got[i].dos_name, expected[i].dos_name) << pattern << " #" << i;
    }
}

class host_fs_dir : public ::testing::Test {
protected:
    static constexpr int DRIVE_D = 3;

    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        saved_cwd = cwd;
        root = make_temp();
        map_drives("D=" + root);
    }

    void TearDown() override {
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        unsetenv("TOVA_DRIVES");
        unsetenv("TOVA_CURDIRS");
        host_fs::init_from_environment();
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        made.clear();
    }

    // A fresh folder, removed at the end of the test; "" when it cannot be made.
    std::string make_temp(const std::string& under = "") {
        made.push_back(std::make_unique<support::temp_tree>("tova-hostfs-", under));
        return made.back()->root();
    }

    static void map_drives(const std::string& drives) {
        setenv("TOVA_DRIVES", drives.c_str(), 1);
        unsetenv("TOVA_CURDIRS");
        host_fs::init_from_environment();
    }

    std::string path(const std::string& relative) const { return root + "/" + relative; }

    void touch(const std::string& relative, const std::string& content = std::string()) const {
        support::write_file(path(relative), content);
    }

    void make_dir(const std::string& relative) const { ASSERT_EQ(mkdir(path(relative).c_str(), 0755), 0); }

    std::string saved_cwd;
    std::string root;
    std::vector<std::unique_ptr<support::temp_tree>> made;
};
