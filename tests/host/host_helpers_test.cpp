// The host helpers tova's machine and tovacmd share: path and list text,
// whole writes and single reads on descriptors someone left non-blocking,
// starting a program, and what a child inherits of the DOS machine.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/host_fs_fixture.h"
#include "host/io.h"
#include "host/paths.h"
#include "host/process.h"
#include "host_fs/attributes.h"
#include "host_fs/child_environment.h"
#include "host_fs/drives.h"
#include "host_fs/pins.h"
#include "naming/matching.h"

namespace {

using pieces = std::vector<std::string>;

TEST(host_paths, split_at_keeps_or_drops_empty_pieces) {
    struct split_case {
        const char* text;
        char separator;
        pieces kept;
        pieces dropped;
    };
    const split_case cases[] = {
        {"", ';', {""}, {}},
        {"a", ';', {"a"}, {"a"}},
        {"a;b", ';', {"a", "b"}, {"a", "b"}},
        {";a;;b;", ';', {"", "a", "", "b", ""}, {"a", "b"}},
        {"WORK\\\\SUB", '\\', {"WORK", "", "SUB"}, {"WORK", "SUB"}},
        {"+", '+', {"", ""}, {}},
    };
    for (const split_case& c : cases) {
        EXPECT_EQ(host::split_at(c.text, c.separator, host::empty_pieces::kept), c.kept) << c.text;
        EXPECT_EQ(host::split_at(c.text, c.separator, host::empty_pieces::dropped), c.dropped) << c.text;
    }
}

TEST(host_paths, names_and_folders_of_host_paths) {
    struct path_case {
        const char* path;
        const char* base;
        const char* parent;
    };
    const path_case cases[] = {
        {"/srv/data/report.txt", "report.txt", "/srv/data"},
        {"/report.txt", "report.txt", "/"},
        {"report.txt", "report.txt", "."},
        {"/srv/data/", "", "/srv/data"},
    };
    for (const path_case& c : cases) {
        EXPECT_EQ(host::base_name(c.path), c.base) << c.path;
        EXPECT_EQ(host::parent_of(c.path), c.parent) << c.path;
    }
    EXPECT_EQ(host::path_in("/", "etc"), "/etc");
    EXPECT_EQ(host::path_in("/srv", "data"), "/srv/data");
}

TEST(dos_name_helpers, drive_letters_wild_cards_and_fields) {
    EXPECT_EQ(host_fs::drive_number('a'), 0);
    EXPECT_EQ(host_fs::drive_number('Z'), 25);
    EXPECT_EQ(host_fs::drive_number('1'), -1);
    EXPECT_EQ(host_fs::drive_number('\xc4'), -1);
    EXPECT_TRUE(host_fs::has_wild_cards("A?.TXT"));
    EXPECT_TRUE(host_fs::has_wild_cards("*"));
    EXPECT_FALSE(host_fs::has_wild_cards("READ.ME"));

    struct field_case {
        const char* field;
        size_t width;
        const char* expanded;
    };
    const field_case cases[] = {
        {"*", 8, "????????"}, {"AB*", 8, "AB??????"}, {"A*B", 3, "A??"}, {"LONGNAMES", 8, "LONGNAME"},
        {"", 3, ""},          {"C?", 3, "C?"},
    };
    for (const field_case& c : cases) {
        char out[8];
        const size_t length = host_fs::expand_field(c.field, out, c.width);
        EXPECT_EQ(std::string(out, length), c.expanded) << c.field;
    }
}

// Pipes left non-blocking by someone else: a write larger than the pipe
// holds still goes out whole, and a read waits for its byte instead of
// taking the empty pipe for the end of input.
TEST(host_io, non_blocking_descriptors_are_waited_on) {
    int ends[2];
    ASSERT_TRUE(host::make_pipe(ends));
    EXPECT_NE(fcntl(ends[0], F_GETFD) & FD_CLOEXEC, 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);

    // Bytes that differ along the stream, so that a byte lost, doubled or
    // changed on the way shows.
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
    std::string got;
    std::thread reader([&] {
        for (;;) {
            int b = host::read_byte(ends[0]);
            if (b < 0) return;
            got += static_cast<char>(b);
        }
    });
    EXPECT_TRUE(host::write_all(ends[1], data.data(), data.size()));
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);
}

std::vector<std::string> this_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    return env;
}

TEST(host_process, a_program_ends_with_its_code_a_signal_or_no_start_at_all) {
    struct run_case {
        std::vector<std::string> argv;
        int exec_error;
        host::child_end::kind how;
        int number;
    };
    const run_case cases[] = {
        {{"/bin/sh", "-c", "exit 7"}, 0, host::child_end::exited, 7},
        {{"/bin/sh", "-c", "kill -TERM $$"}, 0, host::child_end::killed, SIGTERM},
        {{"/nonexistent/program"}, ENOENT, host::child_end::exited, 127},
    };
    for (const run_case& c : cases) {
        host::child_process child(c.argv, this_environment(), host::spawn_options());
        ASSERT_TRUE(child.forked());
        int status = 0;
        ASSERT_TRUE(child.wait(&status));
        EXPECT_EQ(child.exec_error(), c.exec_error) << c.argv[0];
        const host::child_end end = host::end_of(status);
        EXPECT_EQ(end.how, c.how) << c.argv.back();
        EXPECT_EQ(end.number, c.number) << c.argv.back();
    }
}

// While a child runs, Ctrl-C is the child's: this process ignores it and
// gets its own action back when the child is waited for.
TEST(host_process, the_break_keys_are_ignored_until_the_child_is_waited_for) {
    host::child_process child({"/bin/sh", "-c", "sleep 0.2"}, this_environment(), host::spawn_options());
    ASSERT_TRUE(child.forked());
    struct sigaction during {};
    sigaction(SIGINT, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    int status = 0;
    ASSERT_TRUE(child.wait(&status));
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

class child_environment : public host_fs_dir {};

// A child gets the drive state and the pins as this process holds them,
// once each: copies this process inherited are replaced, not passed on.
TEST_F(child_environment, holds_the_drive_state_and_pins_as_they_stand) {
    setenv("TOVA_PINS", "1:2:3:STALE.TXT:4:5:6;", 1);
    setenv("TOVA_CURDIRS", "Q;Q:\\STALE", 1);
    touch("shown.txt");
    host_fs::unpin_all();
    host_fs::entry_info info;
    ASSERT_TRUE(host_fs::stat_entry(path("shown.txt"), "shown.txt", &info));
    host_fs::pin_listed(root, "SHOWN.TXT", "shown.txt", info);

    std::vector<std::string> pins, curdirs;
    for (const std::string& entry : host_fs::child_environment()) {
        if (entry.rfind("TOVA_PINS=", 0) == 0) pins.push_back(entry);
        if (entry.rfind("TOVA_CURDIRS=", 0) == 0) curdirs.push_back(entry);
    }
    EXPECT_EQ(pins, std::vector<std::string>{"TOVA_PINS=" + host_fs::pins_for_child()});
    EXPECT_NE(pins[0].find("SHOWN.TXT"), std::string::npos);
    EXPECT_EQ(curdirs, std::vector<std::string>{"TOVA_CURDIRS=" + host_fs::curdirs_for_child()});
    host_fs::unpin_all();
    unsetenv("TOVA_PINS");
}

}  // namespace
