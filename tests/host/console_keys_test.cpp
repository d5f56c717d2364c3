// Key reads on a real pseudo-terminal: the host's cursor and function keys
// become the PC's two codes, ESC alone stays ESC, and nothing else sneaks
// in as keys.
#include <gtest/gtest.h>

#include "console_harness.h"

namespace {

using namespace console_harness;

// A child that reads keys until end of input and reports each one.
struct key_reader_child {
    pty term;
    pipe_pair results = make_pipe();
    child_process process;

    explicit key_reader_child(bool echo = false) {
        process.start([&] {
            term.attach_in_child();
            close(results.read_end);
            start_machine();
            for (;;) {
                int code = echo ? dos_read_key_echo() : dos_read_key();
                report(results.write_end, key_text(code));
                if (code == DOS_END_OF_INPUT) break;
            }
        });
        close_fd(results.write_end);
    }
    ~key_reader_child() { close_fd(results.read_end); }
    std::vector<std::string> keys(size_t count) { return read_lines(results.read_end, count); }
};

std::vector<std::string> codes(std::initializer_list<int> list) {
    std::vector<std::string> out;
    for (int c : list) out.push_back(std::to_string(c));
    return out;
}

struct key_case {
    const char* name;
    const char* sent;
    int scan;
};

// The forms xterm, tmux, screen, rxvt and the Linux console send.
// A table laid out by hand.
// clang-format off
const key_case KEY_CASES[] = {
    {"up csi", "\x1b[A", 72},      {"down csi", "\x1b[B", 80},     {"right csi", "\x1b[C", 77},
    {"left csi", "\x1b[D", 75},    {"home csi", "\x1b[H", 71},     {"end csi", "\x1b[F", 79},
    {"up ss3", "\x1bOA", 72},      {"down ss3", "\x1bOB", 80},     {"right ss3", "\x1bOC", 77},
    {"left ss3", "\x1bOD", 75},    {"home ss3", "\x1bOH", 71},     {"end ss3", "\x1bOF", 79},
    {"home vt", "\x1b[1~", 71},    {"ins vt", "\x1b[2~", 82},      {"del vt", "\x1b[3~", 83},
    {"end vt", "\x1b[4~", 79},     {"pgup vt", "\x1b[5~", 73},     {"pgdn vt", "\x1b[6~", 81},
    {"home rxvt", "\x1b[7~", 71},  {"end rxvt", "\x1b[8~", 79},
    {"f1 ss3", "\x1bOP", 59},      {"f2 ss3", "\x1bOQ", 60},       {"f3 ss3", "\x1bOR", 61},
    {"f4 ss3", "\x1bOS", 62},      {"f1 vt", "\x1b[11~", 59},      {"f2 vt", "\x1b[12~", 60},
    {"f3 vt", "\x1b[13~", 61},     {"f4 vt", "\x1b[14~", 62},      {"f5 vt", "\x1b[15~", 63},
    {"f6 vt", "\x1b[17~", 64},     {"f7 vt", "\x1b[18~", 65},      {"f8 vt", "\x1b[19~", 66},
    {"f9 vt", "\x1b[20~", 67},     {"f10 vt", "\x1b[21~", 68},
    {"f1 linux", "\x1b[[A", 59},   {"f2 linux", "\x1b[[B", 60},    {"f3 linux", "\x1b[[C", 61},
    {"f4 linux", "\x1b[[D", 62},   {"f5 linux", "\x1b[[E", 63},
    // Modifiers are dropped: Ctrl-Up is Up, Shift-F1 is F1, Ctrl-PgDn is PgDn.
    {"ctrl up", "\x1b[1;5A", 72},  {"shift f1", "\x1b[1;2P", 59},  {"ctrl pgdn", "\x1b[6;5~", 81},
    {"shift f10", "\x1b[21;2~", 68},
};
// clang-format on

TEST(console_keys, host_keys_become_zero_and_scan_code) {
    key_reader_child child;
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    for (const key_case& c : KEY_CASES) {
        SCOPED_TRACE(c.name);
        // The letter after each key shows that the key's bytes were taken
        // whole and nothing of them is left over.
        child.term.type(std::string(c.sent) + "x");
        EXPECT_EQ(child.keys(3), codes({0, c.scan, 'x'}));
    }
}

TEST(console_keys, sequences_back_to_back_in_one_write) {
    key_reader_child child;
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    child.term.type("\x1b[A\x1b[B\x1bOP\x1b[6~q");
    EXPECT_EQ(child.keys(9), codes({0, 72, 0, 80, 0, 59, 0, 81, 'q'}));
}

TEST(console_keys, plain_bytes_pass_unchanged_and_enter_is_cr) {
    key_reader_child child;
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    // Ctrl-S, Ctrl-Q and Ctrl-V are keys, not flow control or quoting;
    // Enter arrives as 13 and Ctrl-J as 10; high bytes keep their bit.
    child.term.type("a\r\n\x13\x11\x16\x7f\xe9\x01");
    EXPECT_EQ(child.keys(9), codes({'a', 13, 10, 19, 17, 22, 127, 0xe9, 1}));
}

TEST(console_keys, esc_alone_is_27_after_a_short_wait) {
    key_reader_child child;
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    child.term.type("\x1b");
    // Reported without anything typed after it.
    EXPECT_EQ(child.keys(1), codes({27}));
    child.term.type("a");
    EXPECT_EQ(child.keys(1), codes({'a'}));
}

// ESC together with a following key is Alt and that key: one key, as the
// PC gives it (0 and the Alt code), so that it answers one question once.
TEST(console_keys, esc_with_a_following_key_is_one_alt_key) {
    key_reader_child child;
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    struct {
        const char* name;
        const char* sent;
        std::vector<std::string> expected;
    } cases[] = {
        {"alt x", "\x1bx", codes({0, 45})},
        {"alt g", "\x1bg", codes({0, 34})},
        {"alt shift g", "\x1bG", codes({0, 34})},
        {"alt 1",
         "\x1b"
         "1",
         codes({0, 120})},
        {"alt enter", "\x1b\r", codes({0, 28})},
        {"alt [ alone", "\x1b[", codes({0, 26})},
        {"alt O alone", "\x1bO", codes({0, 24})},
        {"esc esc", "\x1b\x1b", codes({27, 27})},
        {"esc then up", "\x1b\x1b[A", codes({27, 0, 72})},
        // Alt with a byte the PC has no Alt code for is dropped whole.
        {"alt ctrl a", "\x1b\x01k", codes({'k'})},
        {"alt high byte", "\x1b\xe9k", codes({'k'})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        child.term.type(c.sent);
        EXPECT_EQ(child.keys(c.expected.size()), c.expected);
    }
}

TEST(console_keys, unknown_sequences_are_dropped_whole) {
    key_reader_child child;
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    const char* unknown[] = {
        "\x1b[23~",      // F11
        "\x1b[24;5~",    // Ctrl-F12
        "\x1b[Z",        // Shift-Tab
        "\x1b[?1;2c",    // a terminal's answer to a device query
        "\x1b[200~",     // start of a bracketed paste
        "\x1bOw",        // keypad 7 in application mode
        "\x1b[5A",       // a cursor movement, no key
        "\x1b[999999~",  // out of range
    };
    for (const char* sent : unknown) {
        SCOPED_TRACE(sent + 1);
        child.term.type(std::string(sent) + "k");
        EXPECT_EQ(child.keys(1), codes({'k'}));
    }
}

TEST(console_keys, echo_read_writes_bytes_back_but_not_translated_keys) {
    key_reader_child child(true);
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    child.term.type("y");
    EXPECT_EQ(child.keys(1), codes({'y'}));
    child.term.type(
        "\x1b[A"
        "z");
    EXPECT_EQ(child.keys(3), codes({0, 72, 'z'}));
    // The key mode has no echo of its own: what the terminal shows is the
    // program's echo, "y" and "z" and nothing for the cursor key.
    EXPECT_EQ(read_output(child.term.master, 2), "yz");
}

TEST(console_keys, ctrl_c_breaks_and_restores_the_terminal) {
    key_reader_child child;
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    child.term.type("\x03");
    EXPECT_EQ(child.process.wait(), "signal " + std::to_string(SIGINT));
    EXPECT_TRUE(child.term.at_start_modes());
}

}  // namespace
