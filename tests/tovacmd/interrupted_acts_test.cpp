// Whatever ends an act, every file stays under a name it had and nothing
// of the interpreter's own stays once the next command in the folder has
// run: a COPY refused while another process exchanges its target's name
// with another file's; REN and DEL over many files ended by a signal at a
// random moment (SIGKILL too); an entry a killed command held aside; a ">"
// whose program was killed or never started.
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <random>

#include "support/exchanger.h"
#include "support/process.h"
#include "tovacmd/tovacmd_fixture.h"

namespace {

constexpr long long TIME_LIMIT_MS = 60000;

class interrupted_acts : public tovacmd_test {
protected:
    // The names the interpreter gives what it holds for a while.
    static bool is_ours(const std::string& name) { return name.rfind(".tovacmd-", 0) == 0; }

    // Every entry of C:'s root by content; the interpreter's own, if any, in *ours.
    std::map<std::string, std::string> by_content(std::set<std::string>* ours) {
        std::map<std::string, std::string> found;
        for (const std::string& name : entries()) {
            if (is_ours(name)) {
                ours->insert(name);
                continue;
            }
            found[read_file(name)] = name;
        }
        return found;
    }
};

// copy A.TXT B.TXT while b.txt and v.txt are exchanged over and over: the
// copy takes the place of the file it looked at (B's alone, where the
// listing pinned b.txt, as tova runs it) or of none, and whatever it says
// the other files are under b.txt and v.txt, none hidden, the copy
// nowhere else.
TEST_F(interrupted_acts, a_raced_copy_leaves_every_file_under_a_name_it_had) {
    constexpr int TRIES = 300;
    const long long deadline = support::now_ms() + TIME_LIMIT_MS;
    long exchanges = 0;
    int refused = 0;
    int tries = 0;
    for (; tries < TRIES && support::now_ms() < deadline; ++tries) {
        for (const std::string& name : entries()) remove(path(name).c_str());
        write_file("a.txt", "copy\r\n");
        write_file("b.txt", "listed B\r\n");
        write_file("v.txt", "other V\r\n");
        const bool pinned = tries % 2 == 0;
        run_options options;
        if (pinned) options.extra_env = {pins_of_listing()};
        support::exchanger swaps(path("b.txt"), path("v.txt"), support::exchanger::on_failure::go_on);
        const run_result r = run_args({"/c", "copy A.TXT B.TXT"}, options);
        swaps.stop();
        exchanges += swaps.count();
        std::set<std::string> ours;
        const std::map<std::string, std::string> files = by_content(&ours);
        ASSERT_EQ(ours, std::set<std::string>{}) << "try " << tries << ": " << r.out;
        ASSERT_EQ(entries(), (std::set<std::string>{"a.txt", "b.txt", "v.txt"})) << "try " << tries << ": " << r.out;
        // The copy's content twice (source and target) is one key.
        ASSERT_EQ(files.count("copy\r\n") + files.count("listed B\r\n") + files.count("other V\r\n"),
                  3u - (r.status == 0))
            << "try " << tries << ": " << r.out;
        for (const auto& [content, name] : files) {
            if (content != "copy\r\n") {
                ASSERT_TRUE(name == "b.txt" || name == "v.txt") << "try " << tries << ": " << content << " at " << name;
            }
        }
        if (r.status != 0) {
            ++refused;
            ASSERT_EQ(files.count("listed B\r\n") + files.count("other V\r\n"), 2u) << "try " << tries << ": " << r.out;
        } else if (pinned) {
            ASSERT_EQ(files.count("listed B\r\n"), 0u)
                << "try " << tries << ": another file than the listed one replaced";
        }
    }
    EXPECT_GE(tries, TRIES / 3) << "too few tries in the time given";
    EXPECT_GT(exchanges, tries) << "the entries were hardly exchanged";
    EXPECT_GT(refused, 0) << "the race never met the copy";
}

// REN and DEL over many files, ended by a signal after a random short
// while, then one more command in the folder: every file is under its old
// name or its new one, whole, and nothing of the interpreter's is left.
class signalled_acts : public interrupted_acts, public ::testing::WithParamInterface<int> {};

TEST_P(signalled_acts, ren_and_del_ended_by_a_signal_hide_no_file) {
    const int sig = GetParam();
    constexpr int FILES = 3000;
    constexpr int RUNS = 25;
    std::mt19937 random(static_cast<unsigned>(sig) * 7919u);
    std::uniform_int_distribution<int> delay_ms(0, 60);
    const long long deadline = support::now_ms() + TIME_LIMIT_MS;
    int cut = 0;
    for (int run_index = 0; run_index < RUNS && support::now_ms() < deadline; ++run_index) {
        const bool del = run_index % 2 == 1;
        for (const std::string& name : entries()) remove(path(name).c_str());
        for (int i = 0; i < FILES; ++i) write_file("f" + std::to_string(i) + ".txt", std::to_string(i));
        running_child child = start({"/c", del ? "del *.TXT" : "ren *.TXT *.BAK"});
        support::sleep_ms(delay_ms(random));
        kill(child.pid, sig);
        const run_result r = finish(&child);
        if (r.signal == sig) ++cut;
        // One more command there, of any kind.
        run("echo next");
        std::set<std::string> seen;
        for (const std::string& name : entries()) {
            ASSERT_FALSE(is_ours(name)) << "run " << run_index << ": " << name << " left behind";
            seen.insert(name);
        }
        for (int i = 0; i < FILES; ++i) {
            const std::string stem = "f" + std::to_string(i);
            const bool as_txt = seen.count(stem + ".txt") != 0;
            const bool as_bak = seen.count(stem + ".bak") != 0;
            if (del) {
                ASSERT_FALSE(as_bak);
                if (as_txt) {
                    ASSERT_EQ(read_file(stem + ".txt"), std::to_string(i));
                }
                continue;
            }
            ASSERT_TRUE(as_txt != as_bak) << "run " << run_index << ": " << stem << " is lost or twice";
            ASSERT_EQ(read_file(stem + (as_txt ? ".txt" : ".bak")), std::to_string(i));
        }
        if (!del) {
            ASSERT_EQ(seen.size(), static_cast<size_t>(FILES)) << "run " << run_index;
        }
    }
    EXPECT_GT(cut, 0) << "no run was ended by the signal";
}

INSTANTIATE_TEST_SUITE_P(signals, signalled_acts, ::testing::Values(SIGTERM, SIGINT, SIGQUIT, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// What a command killed outright left: an entry held aside goes back under
// its own name; one a replace had already taken the place of goes once its
// name is taken, else back; one already linked under its new name keeps
// that name alone; a temporary file goes. None of it while a live command
// holds the folder.
TEST_F(interrupted_acts, the_next_command_puts_back_what_a_killed_one_held) {
    write_file(".tovacmd-hold-00112233445566aa.keep.txt", "held");
    write_file(".tovacmd-gone-00112233445566bb.taken.txt", "old of taken");
    write_file("taken.txt", "new of taken");
    write_file(".tovacmd-gone-00112233445566cc.free.txt", "old of free");
    write_file(".tovacmd-00112233445566dd", "partial");
    // A rename by a link, cut before the old name went.
    write_file("renamed.bak", "renamed");
    ASSERT_EQ(link(path("renamed.bak").c_str(), path(".tovacmd-hold-00112233445566ee.old.txt").c_str()), 0);
    const std::set<std::string> before = entries();
    const int held = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    run("echo next");
    EXPECT_EQ(entries(), before) << "a live command's entries were touched";
    close(held);
    run("echo next");
    EXPECT_EQ(entries(), (std::set<std::string>{"keep.txt", "taken.txt", "free.txt", "renamed.bak"}));
    EXPECT_EQ(read_file("keep.txt"), "held");
    EXPECT_EQ(read_file("taken.txt"), "new of taken");
    EXPECT_EQ(read_file("free.txt"), "old of free");
}

// A ">" whose program was killed by a signal (Ctrl-C reaches the program
// alone: the interpreter waits deaf to it) or could not be started leaves
// the old file whole.
TEST_F(interrupted_acts, a_killed_or_unstarted_program_leaves_the_old_output_file) {
    const std::string pid_file = base + "/pid";
    write_script(path("slow"), "echo $$ > " + pid_file + "\necho partial\nexec sleep 30\n");
    write_script(path("broken"), "echo never\n");
    // A program whose interpreter is missing fails to start.
    support::write_file(path("broken"), "#!/nonexistent/interpreter\necho never\n");
    for (const std::string command : {"slow > OUT.TXT", "broken > OUT.TXT", "nosuch > OUT.TXT"}) {
        write_file("OUT.TXT", "old output\r\n");
        remove(pid_file.c_str());
        running_child child = start({"/c", command});
        if (command.rfind("slow", 0) == 0) {
            const long long deadline = support::now_ms() + 10000;
            while (support::read_file(pid_file).empty() && support::now_ms() < deadline) support::sleep_ms(5);
            const std::string pid = support::read_file(pid_file);
            ASSERT_FALSE(pid.empty()) << "the program did not start";
            support::sleep_ms(50);
            ASSERT_EQ(kill(std::stoi(pid), SIGINT), 0);
        }
        const run_result r = finish(&child);
        EXPECT_NE(r.status, 0) << command;
        EXPECT_EQ(read_file("OUT.TXT"), "old output\r\n") << command << ": " << r.out;
        for (const std::string& name : entries()) EXPECT_FALSE(is_ours(name)) << command << ": " << name;
    }
}

// The interpreter ended by a signal ends the programs it runs first, alone
// or as stages of a pipeline, rather than leaving them running.
TEST_F(interrupted_acts, the_interpreter_ended_by_a_signal_ends_its_programs) {
    const std::string pid_file = base + "/ticker.pid";
    // It writes nowhere the end of the interpreter would cut.
    write_script(path("ticker"),
                 "echo $$ > " + pid_file + "\nwhile :; do echo tick >> " + base + "/ticks; sleep 0.02; done\n");
    for (const std::string command : {"ticker", "ticker | sort"}) {
        remove(pid_file.c_str());
        running_child child = start({"/c", command});
        long long deadline = support::now_ms() + 10000;
        while (support::read_file(pid_file).empty() && support::now_ms() < deadline) support::sleep_ms(5);
        const std::string pid_text = support::read_file(pid_file);
        ASSERT_FALSE(pid_text.empty()) << command << ": the program did not start";
        const pid_t ticker = std::stoi(pid_text);
        ASSERT_EQ(kill(child.pid, SIGTERM), 0);
        const run_result r = finish(&child);
        EXPECT_EQ(r.signal, SIGTERM) << command;
        // Gone, not merely about to go: the interpreter reaped it before it ended.
        EXPECT_NE(kill(ticker, 0), 0) << command << ": the program goes on without the interpreter";
        if (kill(ticker, 0) == 0) kill(ticker, SIGKILL);
    }
}

}  // namespace
