// A real scratch directory mapped as drive D:, for the host file-system
// tests. The process's working directory and the drive state are put back
// afterwards, since the DOS machine moves the working directory itself.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host_fs/for_tests.h"
#include "host_fs/host_fs.h"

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

class host_fs_dir : public ::testing::Test {
protected:
    static constexpr int DRIVE_D = 3;

    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        saved_cwd = cwd;
        root = make_temp("/tmp");
        map_drives("D=" + root);
    }

    void TearDown() override {
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        unsetenv("TOVA_DRIVES");
        unsetenv("TOVA_CURDIRS");
        host_fs::init_from_environment();
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        for (const std::string& dir : made) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }

    std::string make_temp(const std::string& under) {
        std::string templ = under + "/tova-hostfs-XXXXXX";
        if (!mkdtemp(templ.data())) return std::string();
        made.push_back(templ);
        return templ;
    }

    static void map_drives(const std::string& drives) {
        setenv("TOVA_DRIVES", drives.c_str(), 1);
        unsetenv("TOVA_CURDIRS");
        host_fs::init_from_environment();
    }

    std::string path(const std::string& relative) const { return root + "/" + relative; }

    void touch(const std::string& relative, const std::string& content = std::string()) const {
        std::ofstream(path(relative), std::ios::binary) << content;
    }

    void make_dir(const std::string& relative) const { ASSERT_EQ(mkdir(path(relative).c_str(), 0755), 0); }

    // Whether the file system under dir keeps user extended attributes.
    static bool keeps_xattrs(const std::string& dir) {
        std::string probe = dir + "/.xattr-probe";
        std::ofstream(probe) << "";
        bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
        unlink(probe.c_str());
        return ok;
    }

    std::string saved_cwd;
    std::string root;
    std::vector<std::string> made;
};
