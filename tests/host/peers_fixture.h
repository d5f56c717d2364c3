// The real peers that hold DOS attributes beside us, started by the tests
// that need them: a private smbd on 127.0.0.1 driven by smbclient, and an
// NTFS volume in a file mounted through ntfs-3g. Where one cannot be had
// the test says why and is skipped.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/host_fs_fixture.h"
#include "host_fs/attributes.h"
#include "support/process.h"
#include "support/xattr.h"

namespace peer_fixtures {

// Runs a shell command; its standard output, and whether it exited 0.
struct run_result {
    bool ok = false;
    std::string out;
};
inline run_result run(const std::string& command) {
    run_result r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    r.ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}


inline bool have(const std::string& program) { return run("command -v " + program).ok; }

class peers : public host_fs_dir {
protected:
    uint8_t attr_of(const std::string& relative) {
        host_fs::entry_info info;
        EXPECT_TRUE(host_fs::stat_entry(path(relative), relative.substr(relative.rfind('/') + 1), &info)) << relative;
        return info.attr;
    }
    bool user_xattrs_here() { return support::keeps_user_xattrs(root); }
};

// A private smbd on 127.0.0.1 serving one folder as //127.0.0.1/share,
// stopped by its pid.
struct smbd_server {
    // Starts it, its state kept in the folder state; "" once it listens,
    // else why it cannot be had. extra_config holds further [global] lines.
    std::string start(const std::string& share_dir, const std::string& state, const std::string& extra_config = "") {
        if (geteuid() != 0) return "smbd needs root to serve a share here";
        if (!have("smbd") || !have("smbclient")) return "smbd or smbclient (Debian samba, smbclient) missing";
        share = share_dir;
        port = free_port();
        if (port == 0) return "no free port on 127.0.0.1";
        for (const char* dir : {"run", "lock", "state", "cache", "private", "ncalrpc"}) {
            if (mkdir((state + "/" + dir).c_str(), 0700) != 0) return "cannot make smbd's folders in " + state;
        }
        config = state + "/smb.conf";
        std::ofstream conf(config);
        conf << "[global]\n  server role = standalone server\n  smb ports = " << port
             << "\n  interfaces = 127.0.0.1\n  bind interfaces only = yes\n  disable netbios = yes\n";
        for (const char* dir : {"pid", "lock", "state", "cache", "ncalrpc"}) {
            conf << "  " << dir << (std::string(dir) == "ncalrpc" ? " dir = " : " directory = ") << state << "/"
                 << (std::string(dir) == "pid" ? "run" : dir) << "\n";
        }
        conf << "  private dir = " << state << "/private\n  log file = " << state << "/log\n"
             << "  map to guest = Bad User\n  store dos attributes = yes\n"
             // The short names DOS clients see, in their code page.
             << "  dos charset = CP850\n  mangling method = hash\n"
             << extra_config << "[share]\n  path = " << share
             << "\n  read only = no\n  guest ok = yes\n  force user = root\n";
        conf.close();
        pid = fork();
        if (pid < 0) return "cannot start smbd";
        if (pid == 0) {
            // Its own process group: smbd stops its whole group on the way out.
            setpgid(0, 0);
            execlp("smbd", "smbd", "--foreground", "--no-process-group", ("--configfile=" + config).c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (!wait_for_port()) return "smbd did not start on 127.0.0.1:" + std::to_string(port);
        return "";
    }

    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    static int free_port() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
            port = ntohs(a.sin_port);
        }
        close(s);
        return port;
    }

    // Whether smbd listens: waited for as long as it runs, within a minute
    // (a loaded machine starts it slowly); false once it has gone.
    bool wait_for_port() const {
        const long long deadline = support::now_ms() + 60000;
        while (support::now_ms() < deadline) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) return false;
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(s);
            if (up) return true;
            support::sleep_ms(20);
        }
        return false;
    }

    run_result smbclient(const std::string& commands) const {
        return run("timeout 30 smbclient //127.0.0.1/share -p " + std::to_string(port) + " -N -s " + config + " -c " +
                   support::shell_quote(commands));
    }

    // The attribute letters allinfo reports for a file.
    std::string allinfo(const std::string& name, std::string* created = nullptr) const {
        const run_result r = smbclient("allinfo \"" + name + "\"");
        EXPECT_TRUE(r.ok) << r.out;
        auto field = [&](const std::string& key) {
            const size_t at = r.out.find(key);
            if (at == std::string::npos) return std::string("?");
            const size_t from = at + key.size();
            return r.out.substr(from, r.out.find('\n', from) - from);
        };
        if (created) *created = field("create_time:");
        return field("attributes:");
    }

    std::string share;
    std::string config;
    int port = 0;
    pid_t pid = -1;
};

// The test's folder shared by a private smbd.
class samba_share : public peers {
protected:
    void SetUp() override {
        peers::SetUp();
        if (!user_xattrs_here()) GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
        const std::string why = smbd.start(root, make_temp(), extra_config);
        if (!why.empty()) GTEST_SKIP() << why;
    }

    void TearDown() override {
        smbd.stop();
        peers::TearDown();
    }

    run_result smbclient(const std::string& commands) const { return smbd.smbclient(commands); }
    std::string allinfo(const std::string& name, std::string* created = nullptr) const {
        return smbd.allinfo(name, created);
    }

    std::string extra_config;  // set before SetUp: further [global] lines
    smbd_server smbd;
};

// The interpreter run with root as drive C:, and what it wrote.
inline run_result tovacmd_in(const std::string& root, const std::string& command) {
    return run("cd " + support::shell_quote(root) + " && TOVA_DRIVES='C=" + root + "' " + TOVACMD_PATH + " /c " +
               support::shell_quote(command));
}

// The interpreter's ATTRIB shows what a client set, and a client sees

// An NTFS volume in a file, mounted through ntfs-3g.
class ntfs_volume : public peers {
protected:
    void SetUp() override {
        peers::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "mounting ntfs-3g needs root here";
        if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
        if (!have("mkntfs") || !have("ntfs-3g")) GTEST_SKIP() << "mkntfs or ntfs-3g (Debian ntfs-3g) missing";
        image = root + "/v.img";
        mount_point = root + "/mnt";
        make_dir("mnt");
        const run_result made = run("truncate -s 16M " + image + " && mkntfs -F -Q " + image);
        ASSERT_TRUE(made.ok) << made.out;
        const run_result mounted = run("ntfs-3g " + image + " " + mount_point);
        if (!mounted.ok) GTEST_SKIP() << "ntfs-3g cannot mount here: " << mounted.out;
        this->mounted = true;
        root = mount_point;
    }

    void TearDown() override {
        // The drive state may have moved the working directory onto the volume.
        EXPECT_EQ(chdir(saved_cwd.c_str()), 0);
        unmount();
        peers::TearDown();
    }

    void unmount() {
        if (mounted) {
            EXPECT_TRUE(run("umount " + mount_point).ok);
        }
        mounted = false;
    }

    // The volume's own word, as Windows reads it.
    uint32_t volume_word(const std::string& relative) {
        unsigned char be[4] = {};
        EXPECT_EQ(getxattr(path(relative).c_str(), "system.ntfs_attrib_be", be, 4), 4) << relative;
        return (uint32_t{be[0]} << 24) | (uint32_t{be[1]} << 16) | (uint32_t{be[2]} << 8) | be[3];
    }
    void set_volume_word(const std::string& relative, uint32_t word) {
        const unsigned char be[4] = {static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
                                     static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
        ASSERT_EQ(setxattr(path(relative).c_str(), "system.ntfs_attrib_be", be, 4, 0), 0) << relative;
    }
    bool has_dosattrib(const std::string& relative) {
        return getxattr(path(relative).c_str(), support::DOSATTRIB, nullptr, 0) >= 0;
    }

    std::string image;
    std::string mount_point;
    bool mounted = false;
};

}  // namespace peer_fixtures
