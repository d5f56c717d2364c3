// A long run of scripted keys in a directory that another thread keeps
// changing: the program never crashes, its memory stays flat, and every
// command it hands the interpreter names a file it showed, and reaches
// that file or none.
#include <stdio.h>
#include <sys/wait.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "host_fs/for_tests.h"
#include "naming/names.h"
#include "reliability/reliability_fixture.h"
#include "support/process.h"

namespace rel {
namespace {

constexpr size_t SHORT_KEYS = 1000;
constexpr size_t LONG_KEYS = 100000;
constexpr size_t MIN_FILES_TYPED = 100;  // of some 2,000 commands of a long run
// Allowed growth of the memory figures from the short run to the long.
constexpr long RSS_SLACK_KIB = 64;
constexpr char ABOUT_END[] = "(tova)\x1b[u";
// AddressSanitizer keeps freed memory in quarantine, so the resident set
// of an instrumented build grows by design and says nothing here.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool RSS_MEANINGFUL = false;
#else
constexpr bool RSS_MEANINGFUL = true;
#endif

// The names the changing directory draws from, in twins: a file is only
// ever renamed to its twin, so its content names it or its twin. Plain 8.3
// names, and long names whose aliases come from families of their own, so
// that every host name has one DOS name whatever else is present.
const std::vector<std::pair<std::string, std::string>>& pool_twins() {
    static const std::vector<std::pair<std::string, std::string>> twins = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < 15; ++i) {
            char a[16], b[16];
            snprintf(a, sizeof a, "f%02d.txt", i);
            snprintf(b, sizeof b, "g%02d.txt", i);
            out.emplace_back(a, b);
        }
        out.emplace_back("alpha long name.txt", "bravo long name.txt");
        out.emplace_back("charlie long.txt", "delta long.dat");
        out.emplace_back("echo long name", "foxtrot long.doc");
        return out;
    }();
    return twins;
}

std::vector<std::string> pool_names() {
    std::vector<std::string> names;
    for (const auto& [a, b] : pool_twins()) {
        names.push_back(a);
        names.push_back(b);
    }
    return names;
}

std::string twin_of(const std::string& host) {
    for (const auto& [a, b] : pool_twins()) {
        if (host == a) return b;
        if (host == b) return a;
    }
    return host;
}

std::string content_of(const std::string& host) { return "<<" + host + ">>\r\n"; }

// Keys as a user might press them, from a fixed seed: moves, selections,
// directory changes, patterns, the information and about lines, and
// batches of type whose every dialogue reads the same keys whether or not
// anything is selected ("g" answers the first question or closes an empty
// batch; "x" closes the batch or rings the bell in the browser).
std::string scripted_keys(size_t count) {
    static const char* const PATTERNS[] = {"", "*.*", "*.TXT", "F1*.*", "?2*.*", "NOMATCH.XYZ", "*", "*.DAT"};
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string keys;
    while (keys.size() < count) {
        const int p = percent(random);
        if (p < 58) {
            keys += "2468"[random() % 4];
        } else if (p < 74) {
            keys += '\r';
        } else if (p < 77) {
            keys += 'p';
        } else if (p < 80) {
            keys += '@';
        } else if (p < 84) {
            keys += std::string("w") + PATTERNS[random() % (sizeof PATTERNS / sizeof PATTERNS[0])] + "\n";
        } else if (p < 88) {
            keys += ".type\n\ngx";
        } else if (p < 92) {
            keys += "t\ngx";
        } else if (p < 94) {
            keys += "..ver\nx";
        } else if (p < 95) {
            keys += "0c";
        } else {
            keys += 'x';
        }
    }
    return keys + "@";
}

// Creates, deletes and renames files of the pool until told to stop. A
// file appears whole or not at all: it is written beside the directory and
// renamed into it.
class churn {
public:
    churn(std::string dir, std::string scratch) : dir_(std::move(dir)), scratch_(std::move(scratch)) {
        thread_ = std::thread([this] { run(); });
    }
    ~churn() {
        stop_ = true;
        thread_.join();
    }

private:
    void run() {
        const std::vector<std::string> names = pool_names();
        std::mt19937 random(7);
        while (!stop_) {
            const std::string& name = names[random() % names.size()];
            const std::string path = dir_ + "/" + name;
            switch (random() % 3) {
                case 0:
                    write_file(scratch_, content_of(name));
                    rename(scratch_.c_str(), path.c_str());
                    break;
                case 1: remove(path.c_str()); break;
                case 2: rename(path.c_str(), (dir_ + "/" + twin_of(name)).c_str()); break;
            }
            sleep_ms(1);
        }
    }

    std::string dir_;
    std::string scratch_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct soak_result {
    std::string output;
    std::vector<std::string> commands;  // as the interpreter was asked
    tova_process::memory_figures memory;
    std::optional<int> status;
};

class soak : public reliability_test {
protected:
    void SetUp() override {
        tree.make_dir("c/sub");
        for (const char* name : {"s1.txt", "s2.txt"}) tree.write(std::string("c/sub/") + name, content_of(name));
        for (const std::string& name : pool_names()) tree.write("c/" + name, content_of(name));
        log_path = tree.path("commands.log");
        // Records each command text, then hands it to the real interpreter.
        write_script(tree.path("recording-comspec"),
                     "printf '%s\\n' \"$2\" >> '" + log_path + "'\nexec '" TOVACMD_PATH "' \"$@\"\n");
    }

    soak_result run(size_t key_count) {
        remove(log_path.c_str());
        tova_options o = options();
        o.env.push_back({"COMSPEC", tree.path("recording-comspec")});
        soak_result r;
        {
            churn changing(drive_c(), tree.path("scratch"));
            auto p = start(o);
            p->send(scripted_keys(key_count));
            // The last key shows the about line; then the program (and all it
            // started) waits for the next key.
            const long long deadline = now_ms() + 120000;
            for (;;) {
                const std::string out = p->output();
                if (out.size() >= sizeof ABOUT_END - 1 &&
                    out.compare(out.size() - (sizeof ABOUT_END - 1), sizeof ABOUT_END - 1, ABOUT_END) == 0 &&
                    support::wait_group_blocked(p->pid(), 0) && p->wait_quiet(200)) {
                    break;
                }
                if (now_ms() > deadline || p->output_closed()) break;
                sleep_ms(20);
            }
            r.memory = p->memory();
            p->send("q");
            r.status = p->wait_exit(30000);
            r.output = p->output();
        }
        const std::string log = read_file(log_path);
        size_t start = 0;
        for (size_t end = log.find('\n'); end != std::string::npos; end = log.find('\n', start)) {
            r.commands.push_back(log.substr(start, end - start));
            start = end + 1;
        }
        return r;
    }

    std::string log_path;
};

// The DOS name of every host name the files can have.
std::map<std::string, std::string> dos_names_of_pool() {
    std::map<std::string, std::string> out;
    std::vector<std::string> all = pool_names();
    all.push_back("s1.txt");
    all.push_back("s2.txt");
    for (const std::string& host : all) {
        std::string upper = host;
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        out[host] = host_fs::valid_83(host) ? upper : host_fs::alias_for(host, 0);
    }
    return out;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The file name in a composed line: the word after the command word.
std::string name_in(const std::string& line) {
    const size_t word_end = line.find(' ');
    const size_t start = line.find_first_not_of(' ', word_end);
    const size_t end = line.find(' ', start);
    return start == std::string::npos ? "" : line.substr(start, end - start);
}

// Checks every command of a run; how many files were typed.
size_t check_commands(const soak_result& r) {
    const std::map<std::string, std::string> dos_of = dos_names_of_pool();
    const std::vector<stream_event> events = stream_events(r.output);
    std::set<std::string> shown;
    std::vector<std::string> composed;
    size_t typed_files = 0;
    for (size_t k = 0; k < events.size(); ++k) {
        const stream_event& e = events[k];
        if (e.kind == event_kind::listing) shown.clear();
        if (e.kind == event_kind::cell) shown.insert(without_blanks(e.text));
        if (e.kind != event_kind::composed_line) continue;
        composed.push_back(trimmed(e.text));
        const std::string name = name_in(e.text);
        EXPECT_TRUE(shown.count(name)) << "the command '" << e.text << "' names a file not shown";
        // What the interpreter wrote for it, up to the next event that ends it.
        size_t end = r.output.size();
        for (size_t j = k + 1; j < events.size(); ++j) {
            if (events[j].kind == event_kind::composed_line || events[j].kind == event_kind::closing) {
                end = events[j].offset;
                break;
            }
        }
        const std::string answer = r.output.substr(e.offset, end - e.offset);
        for (size_t at = answer.find("<<"); at != std::string::npos; at = answer.find("<<", at + 2)) {
            const size_t close = answer.find(">>", at);
            if (close == std::string::npos) {
                ADD_FAILURE() << "a file typed in part: " << visible(answer);
                break;
            }
            const std::string host = answer.substr(at + 2, close - at - 2);
            if (!dos_of.count(host)) {
                ADD_FAILURE() << "typed an unknown file " << visible(host);
                continue;
            }
            EXPECT_TRUE(dos_of.at(host) == name || dos_of.at(twin_of(host)) == name)
                << "'" << e.text << "' typed the file " << host;
            ++typed_files;
        }
    }
    std::vector<std::string> asked;
    for (const std::string& c : r.commands) {
        if (c != "ver") asked.push_back(c);
    }
    EXPECT_EQ(asked, composed) << "the interpreter was asked for other commands than those shown";
    EXPECT_GT(composed.size(), 0u);
    return typed_files;
}

TEST_F(soak, keys_in_a_changing_directory_keep_memory_flat_and_commands_on_shown_files) {
    const soak_result short_run = run(SHORT_KEYS);
    ASSERT_TRUE(ended_as_quit(short_run.status, short_run.output));
    const soak_result long_run = run(LONG_KEYS);
    ASSERT_TRUE(ended_as_quit(long_run.status, long_run.output));

    // The resident pages of its own (the pages of mapped files vary by a
    // hundred KiB from run to run whatever the keys), where every page a
    // run has touched and kept shows; and the data segments, which a leak
    // would make grow.
    const tova_process::memory_figures& a = short_run.memory;
    const tova_process::memory_figures& b = long_run.memory;
    ASSERT_GT(a.peak, 0);
    ASSERT_GT(b.peak, 0);
    ASSERT_GT(a.own(), 0);
    ASSERT_GT(b.own(), 0);
    if (RSS_MEANINGFUL) {
        EXPECT_LE(b.own(), a.own() + RSS_SLACK_KIB) << "resident set of its own " << a.own() << " KiB after "
                                                    << SHORT_KEYS << " keys, " << b.own() << " KiB after " << LONG_KEYS;
        EXPECT_LE(b.data, a.data + RSS_SLACK_KIB) << "data segments " << a.data << " KiB after " << SHORT_KEYS
                                                  << " keys, " << b.data << " KiB after " << LONG_KEYS;
    }
    RecordProperty("peak_rss_short_kib", static_cast<int>(a.peak));
    RecordProperty("peak_rss_long_kib", static_cast<int>(b.peak));
    RecordProperty("own_short_kib", static_cast<int>(a.own()));
    RecordProperty("own_long_kib", static_cast<int>(b.own()));
    RecordProperty("data_short_kib", static_cast<int>(a.data));
    RecordProperty("data_long_kib", static_cast<int>(b.data));
    RecordProperty("commands_long", static_cast<int>(long_run.commands.size()));

    check_commands(short_run);
    const size_t typed = check_commands(long_run);
    // How many commands find their file depends on how fast the program
    // runs against the churn (a sanitizer build on a busy machine is slow),
    // so the floor is a count that shows the run was no empty one, not a
    // share of the commands.
    EXPECT_GE(typed, MIN_FILES_TYPED) << "few commands ever found their file, of " << long_run.commands.size();
    RecordProperty("files_typed_long", static_cast<int>(typed));
    const std::vector<std::string> foreign = foreign_bytes(long_run.output);
    EXPECT_TRUE(foreign.empty()) << foreign.front();
}

}  // namespace
}  // namespace rel
