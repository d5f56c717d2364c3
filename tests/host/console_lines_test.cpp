// Keys and lines from a pipe or a file, lines on a terminal, and the end
// of input, which is reported at once and for ever.
#include <gtest/gtest.h>

#include "console_harness.h"

namespace {

using namespace console_harness;

// Runs the reads named in ops against input on a pipe: 'k' a key, 'e' a
// key with echo, a digit n a line into a buffer of capacity n (0 for 80).
// Returns what each read gave, and the output written.
struct piped_reads {
    std::vector<std::string> results;
    std::string output;
    std::string ended;
};

std::string line_text(int length, const char* buffer) {
    if (length == DOS_END_OF_INPUT) return "EOF";
    std::string text(buffer);
    // The length returned must be the length stored.
    if (static_cast<int>(text.size()) != length) return "length " + std::to_string(length) + " for " + text;
    return "line:" + text;
}

piped_reads run_reads(const std::string& input, const std::string& ops) {
    pipe_pair in = make_pipe();
    pipe_pair out = make_pipe();
    pipe_pair results = make_pipe();
    child_process child([&] {
        dup2(in.read_end, 0);
        dup2(out.write_end, 1);
        close(in.write_end);
        close(out.read_end);
        close(results.read_end);
        start_machine();
        for (char op : ops) {
            if (op == 'k') {
                report(results.write_end, key_text(dos_read_key()));
            } else if (op == 'e') {
                report(results.write_end, key_text(dos_read_key_echo()));
            } else {
                size_t capacity = op == '0' ? 80 : static_cast<size_t>(op - '0');
                char buffer[81];
                memset(buffer, '#', sizeof buffer);
                buffer[80] = 0;
                int length = dos_read_line(buffer, capacity);
                // At end of input nothing may be stored.
                if (length == DOS_END_OF_INPUT && buffer[0] != '#') {
                    report(results.write_end, "stored at end of input");
                } else {
                    report(results.write_end, line_text(length, buffer));
                }
            }
        }
        dos_exit(0);
    });
    close_fd(in.read_end);
    close_fd(out.write_end);
    close_fd(results.write_end);
    write_all(in.write_end, input);
    close_fd(in.write_end);
    piped_reads r;
    r.results = read_lines(results.read_end, ops.size());
    r.output = read_output(out.read_end, SIZE_MAX);
    r.ended = child.wait();
    close_fd(out.read_end);
    close_fd(results.read_end);
    return r;
}

std::vector<std::string> list(std::initializer_list<const char*> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

TEST(console_lines, lines_from_a_pipe) {
    struct {
        const char* name;
        std::string input;
        const char* ops;
        std::vector<std::string> expected;
    } cases[] = {
        {"each line end", "cr\rlf\ncrlf\r\nlast", "00000",
         list({"line:cr", "line:lf", "line:crlf", "line:last", "EOF"})},
        {"empty lines", "\r\n\r\n\n\r", "00000", list({"line:", "line:", "line:", "line:", "EOF"})},
        {"lf cr is two line ends", "a\n\rb\n", "000", list({"line:a", "line:", "line:b"})},
        {"cut to capacity", "abcdefgh\nxy\n", "550", list({"line:abcd", "line:xy", "EOF"})},
        {"cut line exactly full", "abcd\nabcde\r\nz", "555", list({"line:abcd", "line:abcd", "line:z"})},
        {"capacity one", "abc\ndef\n", "10", list({"line:", "line:def"})},
        {"nothing at all", "", "00", list({"EOF", "EOF"})},
        {"blanks and tabs kept", "  a \tb  \n", "0", list({"line:  a \tb  "})},
        {"escape bytes untouched", "\x1b[A\n", "0", list({"line:\x1b[A"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        piped_reads r = run_reads(c.input, c.ops);
        EXPECT_EQ(r.results, c.expected);
        EXPECT_EQ(r.output, "") << "a redirected line read has no echo";
        EXPECT_EQ(r.ended, "exit 0");
    }
}

TEST(console_lines, keys_and_lines_interleave_on_a_pipe) {
    struct {
        const char* name;
        std::string input;
        const char* ops;
        std::vector<std::string> expected;
    } cases[] = {
        {"key line key", "1two\r\n3", "k0k", list({"49", "line:two", "51"})},
        // The LF of a CR LF belongs to the line end, also when a key is
        // read next.
        {"crlf then key", "x\r\ny", "0k", list({"line:x", "121"})},
        {"lf alone is a key after a key", "\r\n", "kk", list({"13", "10"})},
        {"cut line then key", "abcdef\nk", "3k", list({"line:ab", "107"})},
        {"key after last line", "end", "0k", list({"line:end", "EOF"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_reads(c.input, c.ops).results, c.expected);
    }
}

TEST(console_lines, keys_from_a_pipe_are_bytes_as_they_come) {
    piped_reads r = run_reads(std::string("\x1b[A\x1bOP\x1b\0\xff", 9), "kkkkkkkkkk");
    EXPECT_EQ(r.results, list({"27", "91", "65", "27", "79", "80", "27", "0", "255", "EOF"}));
}

TEST(console_lines, echo_read_on_a_pipe_writes_the_byte_back) {
    piped_reads r = run_reads("yN\r", "eeee");
    EXPECT_EQ(r.results, list({"121", "78", "13", "EOF"}));
    EXPECT_EQ(r.output, "yN\r");
}

TEST(console_lines, end_of_input_is_reported_again_and_again) {
    pipe_pair in = make_pipe();
    pipe_pair more = make_pipe();
    pipe_pair results = make_pipe();
    child_process child([&] {
        dup2(in.read_end, 0);
        close(in.write_end);
        close(results.read_end);
        start_machine();
        report(results.write_end, key_text(dos_read_key()));
        report(results.write_end, key_text(dos_read_key()));
        // Input that turns up on the descriptor later is not read: once
        // ended, input stays ended, and no read waits for anything.
        dup2(more.read_end, 0);
        int ends = 0;
        char buffer[16];
        for (int i = 0; i < 1000; ++i) {
            ends += dos_read_key() == DOS_END_OF_INPUT;
            ends += dos_read_key_echo() == DOS_END_OF_INPUT;
            ends += dos_read_line(buffer, sizeof buffer) == DOS_END_OF_INPUT;
        }
        report(results.write_end, std::to_string(ends));
        dos_exit(0);
    });
    close_fd(in.read_end);
    close_fd(results.write_end);
    write_all(in.write_end, "a");
    close_fd(in.write_end);
    // The later descriptor holds input and stays open: a read of it would
    // take a byte, and a second would block.
    write_all(more.write_end, "b");
    EXPECT_EQ(read_lines(results.read_end, 3), list({"97", "EOF", "3000"}));
    EXPECT_EQ(child.wait(), "exit 0");
    close_fd(more.read_end);
    close_fd(more.write_end);
    close_fd(results.read_end);
}

// Lines on a terminal, edited as DOS's buffered input edits them: what the
// screen shows is what is stored, and Enter leaves the cursor at column 1
// of the next line. 'k' reads a key, 'l' a line of up to 79 characters, a
// digit n a line into a buffer of n bytes.
struct terminal_reads_child {
    pty term;
    pipe_pair results = make_pipe();
    child_process process;

    explicit terminal_reads_child(const char* ops, const char* code_page = "ascii") {
        process.start([&] {
            term.attach_in_child();
            close(results.read_end);
            setenv("TOVA_CODEPAGE", code_page, 1);
            start_machine();
            for (const char* op = ops; *op; ++op) {
                if (*op == 'k') {
                    report(results.write_end, key_text(dos_read_key()));
                } else {
                    char buffer[80];
                    const size_t capacity = *op == 'l' ? sizeof buffer : static_cast<size_t>(*op - '0');
                    report(results.write_end, line_text(dos_read_line(buffer, capacity), buffer));
                }
            }
            dos_exit(0);
        });
        close_fd(results.write_end);
    }
    ~terminal_reads_child() { close_fd(results.read_end); }
    std::vector<std::string> next(size_t count = 1) { return read_lines(results.read_end, count); }
};

TEST(console_lines, terminal_line_is_stored_as_it_is_shown) {
    const struct {
        const char* name;
        const char* ops;
        std::string typed;
        const char* stored;
        std::string shown;
        const char* code_page = "ascii";
    } cases[] = {
        // 127 and 8 both take the last character out, from the screen too.
        {"backspace", "l", "helpx\x7f\x7fo\r", "helo", "helpx\b \b\b \bo\r\n"},
        {"ctrl h", "l", "ab\bc\r", "ac", "ab\b \bc\r\n"},
        {"backspace on nothing", "l",
         "\x7f\x7f"
         "a\r",
         "a", "a\r\n"},
        // Cursor keys and every other sequence are read whole and dropped.
        {"cursor keys", "l", "NEWNAMX\x1b[DE\r", "NEWNAMXE", "NEWNAMXE\r\n"},
        {"function keys", "l", "a\x1bOP\x1b[15~\x1b[1;5Ab\r", "ab", "ab\r\n"},
        {"unknown sequence", "l", "a\x1b[200~b\r", "ab", "ab\r\n"},
        {"alt key", "l", "a\x1bxb\r", "ab", "ab\r\n"},
        // No control byte is stored or shown.
        {"controls", "l",
         "a\t\x01\x04\x1b\x0b"
         "b\r",
         "ab", "ab\r\n"},
        {"high bytes", "l",
         "a\xc3\xa9"
         "b\r",
         "ab", "ab\r\n"},
        // In a code page a character goes in as its bytes and shows as
        // itself; one it lacks rings the bell and is dropped.
        {"code page character", "l",
         "a\xc3\xa9"
         "b\r",
         "a\x82"
         "b",
         "a\xc3\xa9"
         "b\r\n",
         "850"},
        {"character the code page lacks", "l",
         "a\xe6\x97\xa5"
         "b\r",
         "ab", "a\ab\r\n", "850"},
        {"double-byte character", "l", "\xe6\x97\xa5\r", "\x93\xfa", "\xe6\x97\xa5\r\n", "932"},
        {"double-byte backspace", "l",
         "a\xe6\x97\xa5\x7f"
         "b\r",
         "ab", "a\xe6\x97\xa5\b \b\b \bb\r\n", "932"},
        {"double-byte does not fit", "3", "ab\xe6\x97\xa5\r", "ab", "ab\a\r\n", "932"},
        // A full buffer rings the bell and takes nothing more.
        {"full", "4",
         "abcde\x7f"
         "z\r",
         "abz", "abc\a\a\b \bz\r\n"},
        {"line feed ends it too", "l", "ok\n", "ok", "ok\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminal_reads_child child(c.ops, c.code_page);
        ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
        child.term.type(c.typed);
        EXPECT_EQ(child.next(), list({(std::string("line:") + c.stored).c_str()}));
        EXPECT_EQ(child.process.wait(), "exit 0");
        // The terminal turns each line feed written into CR LF.
        std::string on_terminal;
        for (char ch : c.shown) on_terminal += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        EXPECT_EQ(read_output(child.term.master, SIZE_MAX), on_terminal);
        EXPECT_TRUE(child.term.at_start_modes());
    }
}

TEST(console_lines, terminal_keys_and_lines_interleave) {
    terminal_reads_child child("klkk");
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    child.term.type("a");
    EXPECT_EQ(child.next(), list({"97"}));
    child.term.type("dir\r");
    EXPECT_EQ(child.next(), list({"line:dir"}));
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    child.term.type("\x1b[B");
    EXPECT_EQ(child.next(2), list({"0", "80"}));
    EXPECT_EQ(child.process.wait(), "exit 0");
    EXPECT_TRUE(child.term.at_start_modes());
}

TEST(console_lines, terminal_end_of_input_stays_ended) {
    terminal_reads_child child("lkl");
    ASSERT_TRUE(child.term.wait_until(&pty::in_key_mode));
    // Ctrl-D on an empty line is the terminal's end of input.
    child.term.type("\x04");
    EXPECT_EQ(child.next(), list({"EOF"}));
    child.term.type("late\r");
    EXPECT_EQ(child.next(2), list({"EOF", "EOF"}));
    EXPECT_EQ(child.process.wait(), "exit 0");
}

}  // namespace
