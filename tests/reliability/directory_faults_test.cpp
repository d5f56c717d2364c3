// Directories that cannot be read, or that vanish while the program shows
// them: the listing shows what DOS would (the same listing, or an empty
// one), never names of another directory, and the program goes on.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reliability/reliability_fixture.h"

namespace rel {
namespace {

using names = std::vector<std::string>;

// The title line of the last listing: drive, directory and pattern.
bool last_header_shows(const std::string& out, const std::string& dir_and_pattern) {
    const size_t header = out.rfind("TOVA @0.5");
    return header != std::string::npos && out.find(dir_and_pattern, header) != std::string::npos;
}

class directory_faults : public reliability_test {
protected:
    // Root reads every directory whatever its mode; such runs drop to
    // "nobody". Empty when permissions would still not hold (then the
    // test is skipped).
    std::string choose_user(tova_options* o) {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) return "running as root and there is no user \"nobody\" to drop to";
            o->run_as = std::make_pair(nobody->pw_uid, nobody->pw_gid);
        }
        if (!permissions_hold(*o)) {
            return "directory permissions are not enforced for this user, or it cannot run the programs";
        }
        return "";
    }

    // Whether a directory of mode 000 is really unreadable for the user
    // the program will run as.
    bool permissions_hold(const tova_options& o) {
        tree.make_dir("probe", 0);
        const std::string probe = tree.path("probe");
        pid_t pid = fork();
        if (pid == 0) {
            if (o.run_as && (setgid(o.run_as->second) != 0 || setuid(o.run_as->first) != 0)) _exit(2);
            // The programs themselves must be reachable for that user.
            if (access(TOVA_PATH, X_OK) != 0 || access(TOVACMD_PATH, X_OK) != 0) _exit(3);
            DIR* d = opendir(probe.c_str());
            _exit(d == nullptr ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        chmod(probe.c_str(), 0755);
        rmdir(probe.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

struct locked_case {
    const char* what;
    mode_t mode;
    bool enters;  // the directory can be made current (search permission)
};

const locked_case LOCKED_CASES[] = {
    {"no_permissions", 0000, false},
    {"search_only", 0111, true},
    {"read_only", 0444, false},
};

void PrintTo(const locked_case& c, std::ostream* os) { *os << c.what; }

class unreadable_directory : public directory_faults, public ::testing::WithParamInterface<locked_case> {};

TEST_P(unreadable_directory, entered_and_scanned_shows_the_same_or_an_empty_listing) {
    const locked_case& c = GetParam();
    tree.make_dir("c/locked");
    tree.write("c/locked/inner.txt", "inner");
    tree.write("c/top.txt", "top");
    tova_options o = options();
    if (std::string reason = choose_user(&o); !reason.empty()) GTEST_SKIP() << reason;
    chmod(tree.path("c/locked").c_str(), c.mode);

    auto p = start(o);
    ASSERT_TRUE(wait_listings(*p, 1));
    EXPECT_EQ(last_grid_names(p->output()), (names{"LOCKED", "TOP.TXT"}));

    p->send("\r");  // Enter on LOCKED
    ASSERT_TRUE(wait_listings(*p, 2)) << visible(p->output());
    if (c.enters) {
        EXPECT_TRUE(last_header_shows(p->output(), "C:\\LOCKED>*.*"));
        EXPECT_EQ(last_grid_names(p->output()), names{});
    } else {
        EXPECT_TRUE(last_header_shows(p->output(), "C:\\>*.*"));
        EXPECT_EQ(last_grid_names(p->output()), (names{"LOCKED", "TOP.TXT"}));
    }

    // The program goes on: the same listing again, keys that stay in the
    // loop, and once the directory is readable again, its contents.
    p->send("w\n");
    ASSERT_TRUE(wait_listings(*p, 3));
    p->send("p@26486");
    chmod(tree.path("c/locked").c_str(), 0755);
    p->send("w\n");
    ASSERT_TRUE(wait_listings(*p, 4));
    if (c.enters) {
        EXPECT_EQ(last_grid_names(p->output()), (names{".", "..", "INNER.TXT"}));
    } else {
        EXPECT_EQ(last_grid_names(p->output()), (names{"LOCKED", "TOP.TXT"}));
    }
    quit_and_expect_clean_end(*p);
    EXPECT_EQ(p->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(modes, unreadable_directory, ::testing::ValuesIn(LOCKED_CASES),
                         [](const ::testing::TestParamInfo<locked_case>& info) { return info.param.what; });

// The current directory loses its permissions while it is shown: the next
// scan finds nothing, a command started there fails in words of its own,
// and the listing comes back with the permissions.
TEST_F(directory_faults, current_directory_made_unreadable_shows_an_empty_listing) {
    tree.make_dir("c/sub");
    tree.write("c/sub/a.txt", "a");
    tova_options o = options("sub");
    if (std::string reason = choose_user(&o); !reason.empty()) GTEST_SKIP() << reason;

    auto p = start(o);
    ASSERT_TRUE(wait_listings(*p, 1));
    EXPECT_EQ(last_grid_names(p->output()), (names{".", "..", "A.TXT"}));
    chmod(tree.path("c/sub").c_str(), 0);
    p->send("w\n");
    ASSERT_TRUE(wait_listings(*p, 2));
    EXPECT_EQ(last_grid_names(p->output()), names{});
    EXPECT_TRUE(last_header_shows(p->output(), "C:\\SUB>*.*"));

    const size_t before_command = p->output_size();
    p->send("..dir\n");
    ASSERT_TRUE(p->wait_for(CLOSING_TEXT, before_command)) << visible(p->output().substr(before_command));
    p->send("x");
    ASSERT_TRUE(wait_listings(*p, 3));

    chmod(tree.path("c/sub").c_str(), 0755);
    p->send("w\n");
    ASSERT_TRUE(wait_listings(*p, 4));
    EXPECT_EQ(last_grid_names(p->output()), (names{".", "..", "A.TXT"}));
    quit_and_expect_clean_end(*p);
    EXPECT_EQ(p->errors(), "");
}

// The current directory is removed from under the program: the rescan
// shows no stale names, commands fail cleanly, and a directory made again
// under the same name is shown once it exists.
TEST_F(directory_faults, current_directory_removed_shows_an_empty_listing) {
    tree.make_dir("c/sub");
    tree.write("c/sub/a.txt", "a");
    tree.write("c/sub/b.txt", "b");
    auto p = start(options("sub"));
    ASSERT_TRUE(wait_listings(*p, 1));
    EXPECT_EQ(last_grid_names(p->output()), (names{".", "..", "A.TXT", "B.TXT"}));

    remove_tree(tree.path("c/sub"));
    p->send("w\n");
    ASSERT_TRUE(wait_listings(*p, 2));
    EXPECT_EQ(last_grid_names(p->output()), names{});
    EXPECT_TRUE(last_header_shows(p->output(), "C:\\SUB>*.*"));

    // Keys on the empty listing, then a command in the vanished directory.
    p->send("\r2468p@");
    const size_t before_command = p->output_size();
    p->send("..dir\n");
    ASSERT_TRUE(p->wait_for(CLOSING_TEXT, before_command));
    p->send("x");
    ASSERT_TRUE(wait_listings(*p, 3));
    EXPECT_EQ(last_grid_names(p->output()), names{});

    tree.make_dir("c/sub");
    tree.write("c/sub/new.txt", "new");
    p->send("w\n");
    ASSERT_TRUE(wait_listings(*p, 4));
    EXPECT_EQ(last_grid_names(p->output()), (names{".", "..", "NEW.TXT"}));
    quit_and_expect_clean_end(*p);
    EXPECT_EQ(p->errors(), "");
}

// A listed directory vanishes, or becomes a file, before Enter is pressed
// on it: the change is refused and the listing of the same directory is
// shown again, as it now stands.
TEST_F(directory_faults, directory_gone_before_enter_leaves_the_directory_unchanged) {
    for (bool becomes_file : {false, true}) {
        SCOPED_TRACE(becomes_file ? "replaced by a file" : "removed");
        remove_tree(drive_c());
        tree.make_dir("c");
        tree.make_dir("c/gone");
        tree.write("c/keep.txt", "keep");
        auto p = start(options());
        ASSERT_TRUE(wait_listings(*p, 1));
        EXPECT_EQ(last_grid_names(p->output()), (names{"GONE", "KEEP.TXT"}));
        remove_tree(tree.path("c/gone"));
        if (becomes_file) tree.write("c/gone", "now a file");
        p->send("\r");
        ASSERT_TRUE(wait_listings(*p, 2));
        EXPECT_TRUE(last_header_shows(p->output(), "C:\\>*.*"));
        EXPECT_EQ(last_grid_names(p->output()), becomes_file ? (names{"GONE", "KEEP.TXT"}) : (names{"KEEP.TXT"}));
        quit_and_expect_clean_end(*p);
    }
}

// A target folder that may be written but not listed (mode 0333): COPY
// cannot read its names once for the command, and looks each one up alone
// instead, so a read-only file there is still refused, never replaced.
TEST_F(directory_faults, copy_into_a_folder_it_cannot_list_still_refuses_a_read_only_file) {
    tova_options o = options();
    const std::string skip = choose_user(&o);
    if (!skip.empty()) GTEST_SKIP() << skip;
    tree.make_dir("c/src");
    tree.write("c/src/keep.txt", "new");
    tree.make_dir("c/blind");
    tree.write("c/blind/keep.txt", "old", 0444);
    chmod(tree.path("c/blind").c_str(), 0333);
    o.program = TOVACMD_PATH;
    o.args = {"/c", "copy SRC\\KEEP.TXT BLIND"};
    auto p = start(o);
    const std::optional<int> status = p->wait_exit();
    chmod(tree.path("c/blind").c_str(), 0755);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(p->output().find("Access denied") != std::string::npos) << p->output();
    EXPECT_EQ(read_file(tree.path("c/blind/keep.txt")), "old");
}

}  // namespace
}  // namespace rel
