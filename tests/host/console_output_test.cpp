// The output path: bytes unchanged, buffered until a read, a child or the
// exit, and then written in one call; nothing lost on a slow or
// non-blocking reader; a closed reader ends the program quietly.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "console_harness.h"

namespace {

using namespace console_harness;

// Standard output on a packet socket keeps the writes apart: each write(2)
// the program makes arrives as one record.
struct record_sink {
    int fds[2] = {-1, -1};
    record_sink() {
        socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds);
        int size = 1 << 20;
        setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    ~record_sink() {
        close_fd(fds[0]);
        close_fd(fds[1]);
    }
    int program_end() const { return fds[1]; }
    // Every record until the program's end closes.
    std::vector<std::string> records() {
        close_fd(fds[1]);
        std::vector<std::string> out;
        static char buf[1 << 20];
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, WAIT_MS) <= 0) break;
            ssize_t n = recv(fds[0], buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.emplace_back(buf, static_cast<size_t>(n));
        }
        return out;
    }
};

// A screen's worth of small writes as the core makes them: sequences, CR
// LF line ends, and a lone LF and CR that must pass unchanged.
std::string sample_screen() {
    std::string screen = "\x1b[0m\x1b[m\x1b[2J";
    for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 5; ++col) {
            screen += "\x1b[s\x1b[" + std::to_string(row + 2) + ";" + std::to_string(col * 15 + 1) + "H";
            screen += "\x1b[0;1;3" + std::to_string(col) + ";40mFILE" + std::to_string(row * 5 + col) + ".TXT\x1b[u";
        }
        screen += "\r\n";
    }
    screen += "lone\nfeed and lone\rreturn\r\n";
    return screen;
}

void write_in_pieces(const std::string& text, size_t piece) {
    for (size_t i = 0; i < text.size(); i += piece) dos_write(text.data() + i, std::min(piece, text.size() - i));
}

TEST(console_output, a_screen_and_its_key_answer_go_out_in_one_write_each) {
    record_sink sink;
    pipe_pair in = make_pipe();
    const std::string screen = sample_screen();
    child_process child([&] {
        dup2(in.read_end, 0);
        dup2(sink.program_end(), 1);
        close(in.write_end);
        start_machine();
        write_in_pieces(screen, 7);
        dos_read_key();
        write_in_pieces("\x1b[1B\x1b[0;30;47mNEXT\x1b[0m\r\n", 3);
        dos_read_key_echo();
        char line[10];
        dos_write("prompt: ", 8);
        dos_read_line(line, sizeof line);
        dos_write("bye\r\n", 5);
        dos_exit(1);
    });
    close_fd(in.read_end);
    write_all(in.write_end, "2Ytext\n");
    close_fd(in.write_end);
    std::vector<std::string> records = sink.records();
    EXPECT_EQ(child.wait(), "exit 1");
    ASSERT_EQ(records.size(), 4u);
    // The clear is followed by a move home, as DOS's console homes the
    // cursor; everything else passes unchanged.
    std::string expected = screen;
    expected.insert(expected.find("\x1b[2J") + 4, "\x1b[H");
    EXPECT_EQ(records[0], expected);
    EXPECT_EQ(records[1], "\x1b[1B\x1b[0;30;47mNEXT\x1b[0m\r\n");
    // The echoed key goes out with what follows it, before the line read.
    EXPECT_EQ(records[2], "Yprompt: ");
    EXPECT_EQ(records[3], "bye\r\n");
}

TEST(console_output, every_screen_clear_homes_the_cursor_even_when_split) {
    const std::string text = "ab\x1b[m\x1b[2Jcd\x1b[2K\x1b[2\x1b[2Jef\x1b[2j";
    const std::string expected = "ab\x1b[m\x1b[2J\x1b[Hcd\x1b[2K\x1b[2\x1b[2J\x1b[Hef\x1b[2j";
    for (size_t piece : {1u, 2u, 3u, 5u, 64u}) {
        record_sink sink;
        child_process child([&] {
            dup2(sink.program_end(), 1);
            start_machine();
            write_in_pieces(text, piece);
            dos_exit(0);
        });
        EXPECT_EQ(child.wait(), "exit 0");
        std::vector<std::string> records = sink.records();
        ASSERT_EQ(records.size(), 1u) << piece;
        EXPECT_EQ(records[0], expected) << piece;
    }
}

TEST(console_output, more_than_the_buffer_arrives_whole_and_in_order) {
    record_sink sink;
    std::string big;
    for (int i = 0; big.size() < 200000; ++i) big += std::to_string(i) + "\r\n";
    child_process child([&] {
        dup2(sink.program_end(), 1);
        start_machine();
        write_in_pieces(big, 1000);
        dos_exit(0);
    });
    std::vector<std::string> records = sink.records();
    EXPECT_EQ(child.wait(), "exit 0");
    std::string joined;
    for (const std::string& r : records) joined += r;
    EXPECT_EQ(joined, big);
    // Only full buffers are written early.
    EXPECT_LE(records.size(), big.size() / (64 * 1024) + 1);
}

TEST(console_output, a_non_blocking_slow_reader_loses_nothing) {
    pipe_pair out = make_pipe();
    // Shared by the child's descriptor: its writes may come back short or
    // with EAGAIN whenever the pipe is full.
    fcntl(out.write_end, F_SETFL, fcntl(out.write_end, F_GETFL) | O_NONBLOCK);
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) big += "line " + std::to_string(i) + "\r\n";
    child_process child([&] {
        dup2(out.write_end, 1);
        close(out.read_end);
        start_machine();
        write_in_pieces(big, 4096);
        dos_exit(0);
    });
    close_fd(out.write_end);
    // Its descriptor never blocks: asleep, it waits on a full pipe.
    ASSERT_TRUE(support::wait_blocked(child.pid()));
    std::string got = read_output(out.read_end, SIZE_MAX, 2000);
    EXPECT_EQ(child.wait(), "exit 0");
    EXPECT_EQ(got.size(), big.size());
    EXPECT_TRUE(got == big);
    close_fd(out.read_end);
}

TEST(console_output, exit_writes_what_is_pending_and_restores_the_terminal) {
    pty term;
    pipe_pair out = make_pipe();
    child_process child([&] {
        term.attach_in_child();
        dup2(out.write_end, 1);
        close(out.read_end);
        start_machine();
        dos_read_key();
        dos_write("pending\r\n", 9);
        dos_exit(3);
    });
    close_fd(out.write_end);
    ASSERT_TRUE(term.wait_until(&pty::in_key_mode));
    term.type("q");
    EXPECT_EQ(read_output(out.read_end, SIZE_MAX), "pending\r\n");
    EXPECT_EQ(child.wait(), "exit 3");
    EXPECT_TRUE(term.at_start_modes());
    close_fd(out.read_end);
}

TEST(console_output, a_closed_output_ends_the_program_quietly) {
    for (bool sigpipe_ignored : {false, true}) {
        SCOPED_TRACE(sigpipe_ignored ? "SIGPIPE ignored by the invoker" : "SIGPIPE as usual");
        pty term;
        pipe_pair out = make_pipe();
        pipe_pair err = make_pipe();
        child_process child([&] {
            term.attach_in_child(true);
            dup2(out.write_end, 1);
            dup2(err.write_end, 2);
            close(out.read_end);
            close(out.write_end);
            close(err.read_end);
            if (sigpipe_ignored) signal(SIGPIPE, SIG_IGN);
            start_machine();
            dos_read_key();
            dos_write("nobody reads this", 17);
            dos_read_key();
            dos_write_error("still running\n", 14);
            dos_exit(0);
        });
        close_fd(out.read_end);
        close_fd(out.write_end);
        close_fd(err.write_end);
        ASSERT_TRUE(term.wait_until(&pty::in_key_mode));
        term.type("a");
        std::string ended = child.wait();
        EXPECT_EQ(ended, "signal " + std::to_string(SIGPIPE));
        EXPECT_EQ(read_output(err.read_end, SIZE_MAX), "");
        EXPECT_TRUE(term.at_start_modes());
        close_fd(err.read_end);
    }
}

}  // namespace
