// FIFOs, sockets and devices found in a folder are not files: every read
// and write of one is refused at once, never waited on.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tovacmd_fixture.h"

namespace {

class non_files : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        write_file("a.txt", "a file");
        ASSERT_EQ(mkfifo(path("p").c_str(), 0666), 0);
        ASSERT_EQ(symlink("/dev/zero", path("zero").c_str()), 0);
        make_socket("s");
    }

    void TearDown() override {
        if (socket_fd_ >= 0) {
            close(socket_fd_);
        }
        tovacmd_test::TearDown();
    }

    void make_socket(const std::string& name) {
        socket_fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_fd_, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const std::string where = path(name);
        ASSERT_LT(where.size(), sizeof address.sun_path);
        where.copy(address.sun_path, where.size());
        ASSERT_EQ(bind(socket_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(socket_fd_, 1), 0);
    }

    int socket_fd_ = -1;
};

// Drive E: maps the host's own device folder: /dev/null and /dev/tty
// reached there by name are entries like any other, not DOS's NUL and CON.
TEST_F(non_files, are_refused_at_once) {
    struct refusal_case {
        const char* line;
        const char* out;
    };
    const refusal_case cases[] = {
        {"type P", "Access denied\r\n"},
        {"type ZERO", "Access denied\r\n"},
        {"type S", "Access denied\r\n"},
        // A FIFO and a device are system files, which COPY does not find
        // by name, as DOS's does not: never opened.
        {"copy P X.TXT", "File not found\r\n        0 file(s) copied\r\n"},
        {"copy ZERO X.TXT", "File not found\r\n        0 file(s) copied\r\n"},
        {"copy A.TXT P", "Access denied\r\n        0 file(s) copied\r\n"},
        {"copy A.TXT S", "Access denied\r\n        0 file(s) copied\r\n"},
        {"echo x > P", "Access denied\r\n"},
        {"echo x >> P", "Access denied\r\n"},
        {"echo x > ZERO", "Access denied\r\n"},
        {"type < P", "Access denied\r\n"},
        {"type A.TXT < S", "Access denied\r\n"},
        {"type E:\\NULL", "Access denied\r\n"},
        {"type < E:\\NULL", "Access denied\r\n"},
        {"copy E:\\NULL X.TXT", "File not found\r\n        0 file(s) copied\r\n"},
        {"copy A.TXT E:\\NULL", "Access denied\r\n        0 file(s) copied\r\n"},
        {"echo x > E:\\NULL", "Access denied\r\n"},
        {"echo x >> E:\\TTY", "Access denied\r\n"},
    };
    run_options options;
    options.extra_env = {"TOVA_DRIVES=C=" + root + ";E=/dev"};
    for (const refusal_case& c : cases) {
        const run_result result = run_args({"/c", c.line}, options);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"a.txt", "p", "s", "zero"}));
    EXPECT_EQ(read_file("a.txt"), "a file");
    // A part of a joined copy that is not found is left out, as DOS's COPY
    // leaves it out: the FIFO is never opened.
    const run_result joined = run_args({"/c", "copy A.TXT+P X.TXT"}, options);
    EXPECT_EQ(joined.status, 0) << joined.out;
    EXPECT_EQ(joined.out, "A.TXT\r\n        1 file(s) copied\r\n");
    EXPECT_EQ(read_file("x.txt"), "a file");
    ASSERT_EQ(unlink(path("x.txt").c_str()), 0);
    // The DOS devices themselves still are the devices.
    const run_result nul = run_args({"/c", "copy NUL X.TXT"}, options);
    EXPECT_EQ(nul.status, 0) << nul.out;
    EXPECT_EQ(read_file("x.txt"), "");
    EXPECT_EQ(run_args({"/c", "type A.TXT > NUL"}, options).out, "");
}

}  // namespace
