// Host names made of terminal escapes, control characters, invalid UTF-8,
// the longest length, or shell syntax: in the grid they appear only by their
// DOS aliases, on the status line only made safe, never raw, and batches
// over them reach the right host file without any shell reading them.
#include <sys/stat.h>

#include <set>

#include "reliability/reliability_fixture.h"

namespace rel {
namespace {

const std::vector<std::string>& hostile_files() {
    static const std::vector<std::string> names = {
        "\x1b[31mred",
        "\x1b]0;title\x07",
        "ctl\x01"
        "a",
        "new\nline",
        "car\rret",
        "tab\tx",
        "bad\xff\xfe",
        std::string(251, 'a') + ".txt",
        "$(touch pwned)",
        "; rm -rf x",
        "a|b",
        "say \"hi\"",
        "two words.txt",
        "`touch pwned`",
        // Valid DOS names full of shell syntax, shown and passed as they are.
        "a&b",
        "`x`",
        "it's",
    };
    return names;
}

// A hostile name that is also a directory, to be entered.
const std::string HOSTILE_DIR = "\x1b[2Jdir\x07";

bool is_valid_dos_name(const std::string& host) { return host == "a&b" || host == "`x`" || host == "it's"; }

class hostile_names : public reliability_test {
protected:
    void SetUp() override {
        go_log = tree.path("go.log");
        for (size_t i = 0; i < hostile_files().size(); ++i) {
            // Each file is a script, so that the go batch can run it; the
            // comment line is what type shows.
            write_script(tree.path("c/" + hostile_files()[i]), "# " + marker(i) + "\nprintf 'ran " + std::to_string(i) +
                                                                   "' >> " + go_log +
                                                                   "\nfor a in \"$@\"; do printf ' [%s]' \"$a\" >> " +
                                                                   go_log + "; done\necho >> " + go_log + "\n");
        }
        // The target of "; rm -rf x".
        tree.make_dir("c/x");
        tree.write("c/x/canary.txt", "canary");
        tree.make_dir("c/" + HOSTILE_DIR);
        tree.write("c/" + HOSTILE_DIR + "/inside.txt", "inside");
    }

    // The comment line of file i, which only type shows.
    std::string marker(size_t i) const { return "comment of file " + std::to_string(i) + "."; }

    void expect_no_shell_ran() const {
        for (const char* name : {"pwned", "pwned2", "pwned3", "pwned4"}) {
            EXPECT_FALSE(tree.exists(name)) << name;
            EXPECT_FALSE(tree.exists(std::string("c/") + name)) << name;
            EXPECT_FALSE(tree.exists(std::string("d/") + name)) << name;
        }
        EXPECT_EQ(tree.read("c/x/canary.txt"), "canary");
    }

    void expect_clean_stream(const std::string& out) const {
        const std::vector<std::string> foreign = foreign_bytes(out);
        EXPECT_TRUE(foreign.empty()) << foreign.size() << " foreign bytes, the first at " << foreign.front();
        // A host name of plain characters may stand on the status line, as
        // the cursor's host name; nowhere else.
        const std::string host_name_line = "\x1b[H\x1b[22B\x1b[0m\x1b[K\x1b[0;37m";
        for (const std::string& host : hostile_files()) {
            if (is_valid_dos_name(host)) continue;
            for (size_t at = out.find(host); at != std::string::npos; at = out.find(host, at + 1)) {
                EXPECT_TRUE(at >= host_name_line.size() &&
                            out.compare(at - host_name_line.size(), host_name_line.size(), host_name_line) == 0)
                    << visible(host) << " at " << at;
            }
        }
        EXPECT_EQ(out.find(HOSTILE_DIR), std::string::npos);
    }

    // The listing starts with the two directories; Enter on each file
    // after them selects them all.
    std::string select_all_files() const { return "66" + std::string(hostile_files().size(), '\r'); }

    // Runs one batch over every file with "g" for no further questions;
    // the batch's output.
    std::string batch(tova_process& p, const std::string& key, const std::string& parameter, size_t listing) {
        const size_t from = p.output_size();
        p.send(select_all_files() + key + parameter + "\ng");
        EXPECT_TRUE(p.wait_for(CLOSING_TEXT, from, 30000)) << visible(p.output().substr(from));
        const std::string out = p.output().substr(from);
        p.send("x");
        EXPECT_TRUE(wait_listings(p, listing));
        return out;
    }

    std::string go_log;
};

TEST_F(hostile_names, are_shown_by_their_aliases_only) {
    auto p = start(options());
    ASSERT_TRUE(wait_listings(*p, 1));
    // Every cell drawn as the cursor passes, with its information line.
    p->send(std::string(hostile_files().size() + 2, '6') + "p" + "p" + "@");
    p->send("q");
    const std::optional<int> status = p->wait_exit();
    EXPECT_TRUE(ended_as_quit(status, p->output()));

    const std::string out = p->output();
    expect_clean_stream(out);
    std::set<std::string> expected = {dos_name(drive_c(), "x"), dos_name(drive_c(), HOSTILE_DIR)};
    for (const std::string& host : hostile_files()) expected.insert(dos_name(drive_c(), host));
    const std::vector<std::string> grid = last_grid_names(out);
    EXPECT_EQ(std::set<std::string>(grid.begin(), grid.end()), expected);
    EXPECT_EQ(grid.size(), expected.size());
    for (const std::string& name : expected) EXPECT_NE(all_cell_names(out).count(name), 0u) << name;
}

TEST_F(hostile_names, batches_reach_the_right_files_and_no_shell) {
    auto p = start(options());
    ASSERT_TRUE(wait_listings(*p, 1));

    // type: each file's own content, once.
    const std::string typed = batch(*p, "t", "", 2);
    for (size_t i = 0; i < hostile_files().size(); ++i) {
        EXPECT_EQ(count_of(typed, marker(i)), 1u) << visible(hostile_files()[i]);
    }

    // copy: each file to D: under its own host name, content whole, shown
    // there by the same DOS name.
    batch(*p, "c", "D:", 3);
    std::set<std::string> copied;
    for (size_t i = 0; i < hostile_files().size(); ++i) {
        const std::string& host = hostile_files()[i];
        copied.insert(host);
        EXPECT_EQ(tree.read("d/" + host), tree.read("c/" + host)) << visible(host);
        EXPECT_EQ(dos_name(drive_d(), host), dos_name(drive_c(), host)) << visible(host);
    }
    const std::vector<std::string> in_d = tree.names("d");
    EXPECT_EQ(std::set<std::string>(in_d.begin(), in_d.end()), copied);

    // go: each file runs itself, with a parameter line of shell syntax
    // handed on word by word, never read by a shell.
    batch(*p, "g", "$(touch pwned2) ;touch `touch pwned3` 'q' \"$HOME x\"", 4);
    const std::string log = read_file(go_log);
    for (size_t i = 0; i < hostile_files().size(); ++i) {
        EXPECT_NE(
            log.find("ran " + std::to_string(i) + " [$(touch] [pwned2)] [;touch] [`touch] [pwned3`] ['q'] [$HOME x]"),
            std::string::npos)
            << visible(hostile_files()[i]) << "\n"
            << log;
    }

    // del: exactly the hostile files go; the directories stay.
    batch(*p, "d", "", 5);
    EXPECT_EQ(tree.names("c"), (std::vector<std::string>{HOSTILE_DIR, "x"}));
    expect_no_shell_ran();

    // Into the directory with the hostile name: its alias in the title.
    p->send("\r");
    ASSERT_TRUE(wait_listings(*p, 6));
    EXPECT_EQ(last_grid_names(p->output()), (std::vector<std::string>{".", "..", "INSIDE.TXT"}));
    EXPECT_NE(p->output().rfind("C:\\" + dos_name(drive_c(), HOSTILE_DIR) + ">"), std::string::npos);
    quit_and_expect_clean_end(*p);
    expect_clean_stream(p->output());
    expect_no_shell_ran();
}

}  // namespace
}  // namespace rel
