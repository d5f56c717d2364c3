// The naming rules on folders held in memory, against the plain model of
// names (host/names_model.h) and the plain listing order: the one read of
// a first screen and the streaming pass over a whole folder, on random
// folders and on folders of a million names. No file is made.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/names_model.h"
#include "naming/code_page.h"
#include "naming/directory_pass.h"
#include "naming/for_tests.h"
#include "naming/matched_count.h"
#include "naming/matching_internal.h"
#include "naming/memory_folder.h"
#include "naming/ordered_read.h"

namespace {

using entry = std::pair<bool, std::string>;  // a directory?, the host name

std::string folded(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Directories first, then by host name with ASCII letters in upper case,
// then bytewise.
bool listed_before(const entry& a, const entry& b) {
    if (a.first != b.first) return a.first;
    const std::string fa = folded(a.second);
    const std::string fb = folded(b.second);
    return fa != fb ? fa < fb : a.second < b.second;
}

struct folder_case {
    std::vector<entry> entries;  // in the folder's own order
};

host_fs::memory_folder hold(const folder_case& f) {
    host_fs::memory_folder dir;
    uint64_t ino = 1;
    for (const auto& [directory, name] : f.entries) dir.add(name, directory, ino++);
    return dir;
}

std::map<std::string, std::string> model_of(const folder_case& f, unsigned values) {
    model::names_model_folder m;
    for (const auto& e : f.entries) m.hosts.insert(e.second);
    m.family_values = values;
    return model::model_names(m);
}

// The first `limit` entries by the plain order, with the model's names.
std::vector<std::pair<std::string, std::string>> model_screen(const folder_case& f, size_t limit,
                                                              const std::map<std::string, std::string>& names) {
    std::vector<entry> sorted = f.entries;
    std::sort(sorted.begin(), sorted.end(), listed_before);
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i < sorted.size() && i < limit; ++i) {
        const auto found = names.find(sorted[i].second);
        out.emplace_back(sorted[i].second, found == names.end() ? "" : found->second);
    }
    return out;
}

// The entries of batch named by one streaming pass, as a listing's batch
// is named.
std::map<std::string, std::string> passed(host_fs::memory_folder& dir, const std::unordered_set<std::string>& batch) {
    host_fs::fcb_name all;
    host_fs::pattern_to_fcb("*.*", &all);
    host_fs::pass_request request = host_fs::request_for(dir, all);
    request.preformed = &batch;
    request.batch_limit = batch.size();
    request.whole_batch = true;
    std::map<std::string, std::string> out;
    for (host_fs::found_entry& f : host_fs::run_pass(std::move(request)).found) out[f.host_name] = f.dos_name;
    return out;
}

// Every entry of the folder named by one pass.
std::map<std::string, std::string> passed(host_fs::memory_folder& dir, const folder_case& f) {
    std::unordered_set<std::string> batch;
    for (const auto& e : f.entries) batch.insert(e.second);
    return passed(dir, batch);
}

// The first screen as a listing shows it: from the read, or where the read
// cannot name it, named by a pass.
std::vector<std::pair<std::string, std::string>> screen_of(host_fs::memory_folder& dir, size_t limit,
                                                           host_fs::ordered_read* read) {
    std::vector<host_fs::listed_entry> got;
    *read = host_fs::read_first_listed(dir, limit, &got);
    std::vector<std::pair<std::string, std::string>> out;
    std::unordered_set<std::string> batch;
    for (const host_fs::listed_entry& e : got) batch.insert(e.key.host_name);
    const auto named = *read == host_fs::ordered_read::unnamed ? passed(dir, batch)
                                                               : std::map<std::string, std::string>();
    for (const host_fs::listed_entry& e : got) {
        const auto found = named.find(e.key.host_name);
        out.emplace_back(e.key.host_name, *read == host_fs::ordered_read::named ? e.dos_name
                                          : found == named.end()                ? ""
                                                                                : found->second);
    }
    return out;
}

const char* const PIECES[] = {"a", "b",   "A",   "B",   ".",  "~",  "_",        " ",  "1",  "+",   ",",
                              "[", "rd",  "txt", "TXT", "ln", "~1", "longname", "x",  "-",  "$",   "c",
                              "9", "rep", "csv", "con", "..", "R",  "q.csv",    "e~", "AB", "ab~", "{"};

// Random folders: odd names, case twins (some of them directories),
// crowded families, natural names that spell other entries' aliases.
class random_folders : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { host_fs::use_family_values(GetParam()); }
    void TearDown() override { host_fs::use_family_values(0); }
    unsigned values() const { return GetParam() == 0 ? 36 * 36 : GetParam(); }

    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }
    std::string random_name() {
        std::string name;
        for (size_t i = 0, n = 1 + pick(5); i < n; ++i) name += PIECES[pick(std::size(PIECES))];
        return name;
    }
    void add(folder_case* f, std::unordered_set<std::string>* seen, const std::string& name) {
        if (name.empty() || name == "." || name == ".." || !seen->insert(name).second) return;
        f->entries.emplace_back(pick(8) == 0, name);
    }
    folder_case make() {
        folder_case f;
        std::unordered_set<std::string> seen;
        for (size_t s = 0, steps = 20 + pick(60); s < steps; ++s) {
            const size_t op = pick(8);
            const std::string other = f.entries.empty() ? "x" : f.entries[pick(f.entries.size())].second;
            if (op == 0) {
                add(&f, &seen, folded(model::model_alias_at(other, static_cast<unsigned>(pick(values())))));
            } else if (op == 1) {
                const std::string stem = random_name();
                for (size_t i = 0, n = 2 + pick(3 * values()); i < n && i < 600; ++i) {
                    add(&f, &seen, stem + " " + std::to_string(i) + (pick(2) ? ".csv" : ""));
                }
            } else if (op == 2) {
                std::string twin = other;
                for (char& c : twin) {
                    if (pick(2) && c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
                    else if (pick(2) && c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                }
                add(&f, &seen, twin);
            } else {
                add(&f, &seen, random_name());
            }
        }
        std::shuffle(f.entries.begin(), f.entries.end(), random);
        return f;
    }
    std::mt19937 random;
};

TEST_P(random_folders, one_read_gives_the_first_screen_the_model_gives) {
    size_t named = 0;
    size_t reads = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random.seed(seed);
        const folder_case f = make();
        const auto names = model_of(f, values());
        for (size_t limit : {size_t{3}, size_t{40}, size_t{128}}) {
            host_fs::memory_folder dir = hold(f);
            host_fs::ordered_read read;
            const auto got = screen_of(dir, limit, &read);
            ASSERT_NE(read, host_fs::ordered_read::unreadable);
            // A pass run again where it learnt something late reads more.
            if (read == host_fs::ordered_read::named) {
                EXPECT_EQ(dir.reads, 1u);
            } else {
                EXPECT_GE(dir.reads, 2u);
            }
            EXPECT_EQ(got, model_screen(f, limit, names)) << "limit " << limit;
            named += read == host_fs::ordered_read::named;
            ++reads;
        }
    }
    // These folders are thick with twins and crowded families, which the
    // read leaves to a pass; it still names a good share itself.
    EXPECT_GT(named, reads / 10) << named << " of " << reads;
}

// How many entries a pattern matches, counted without naming what a host
// name decides: what the model's names matched by the pattern number.
TEST_P(random_folders, counting_what_a_pattern_matches_gives_the_model_count) {
    const char* const patterns[] = {"*.*",   "A*.*",   "*.CSV",  "?B*.*",      "LONGNA~?.*", "REP*.*",
                                    "R*",    "*~1*.*", "AB~*.*", "X",          "*.",         "A?.TXT",
                                    "*.C?V", "9*.*",   "*~*.*",  "LONGNAME.*", "~*.*",       "_*.*"};
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random.seed(seed);
        const folder_case f = make();
        const auto names = model_of(f, values());
        for (const char* text : patterns) {
            host_fs::fcb_name pattern;
            ASSERT_TRUE(host_fs::pattern_to_fcb(text, &pattern)) << text;
            size_t expected = 0;
            for (const auto& [host, dos] : names) {
                host_fs::fcb_name name;
                host_fs::name_to_fcb(dos, &name);
                expected += host_fs::fcb_matches(pattern, name);
            }
            host_fs::memory_folder dir = hold(f);
            size_t counted = SIZE_MAX;
            ASSERT_TRUE(host_fs::count_matching(dir, pattern, &counted));
            EXPECT_EQ(counted, expected) << text;
        }
    }
}

// Where every host name decides its DOS name, the count reads the folder
// once and names nothing.
TEST(matched_count, plain_names_are_counted_in_one_read) {
    host_fs::memory_folder dir;
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.txt", i);
        dir.add(name);
    }
    dir.add("a long name.txt");
    const struct {
        const char* pattern;
        size_t count;
    } cases[] = {{"1*.*", 1000}, {"4???.TXT", 1000}, {"000?.*", 10}, {"B*.*", 0}};
    for (const auto& c : cases) {
        host_fs::fcb_name pattern;
        ASSERT_TRUE(host_fs::pattern_to_fcb(c.pattern, &pattern));
        dir.reads = 0;
        size_t counted = SIZE_MAX;
        ASSERT_TRUE(host_fs::count_matching(dir, pattern, &counted));
        EXPECT_EQ(counted, c.count) << c.pattern;
        EXPECT_EQ(dir.reads, 1u) << c.pattern;
    }
    // The long name's alias may match: it is named, in one pass more.
    for (const auto& [text, count] : {std::pair{"A*.TXT", size_t{1}}, std::pair{"*.TXT", size_t{5001}}}) {
        host_fs::fcb_name pattern;
        ASSERT_TRUE(host_fs::pattern_to_fcb(text, &pattern));
        dir.reads = 0;
        size_t counted = 0;
        ASSERT_TRUE(host_fs::count_matching(dir, pattern, &counted));
        EXPECT_EQ(counted, count) << text;
        EXPECT_EQ(dir.reads, 2u) << text;
    }
}

TEST_P(random_folders, the_pass_over_a_folder_in_memory_gives_the_model_names) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random.seed(seed);
        const folder_case f = make();
        host_fs::memory_folder dir = hold(f);
        EXPECT_EQ(passed(dir, f), model_of(f, values()));
    }
}

INSTANTIATE_TEST_SUITE_P(family_values, random_folders, ::testing::Values(0u, 3u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return info.param == 0 ? std::string("full") : "of_" + std::to_string(info.param);
                         });

// A million names as the bench makes them, and twins among them: the first
// screen from one read and the whole folder from one pass, as the model
// names them.
struct million_case {
    const char* name;
    std::string (*host_name)(size_t i);
    bool one_read;  // the read names the screen itself
};

void PrintTo(const million_case& c, std::ostream* out) { *out << c.name; }

class million_names : public ::testing::TestWithParam<million_case> {};

TEST_P(million_names, one_read_names_the_first_screen_as_the_model_does) {
    constexpr size_t COUNT = 1000000;
    folder_case f;
    f.entries.reserve(COUNT);
    std::mt19937 random(7);
    for (size_t i = 0; i < COUNT; ++i) f.entries.emplace_back(false, GetParam().host_name(i));
    std::shuffle(f.entries.begin(), f.entries.end(), random);
    const auto names = model_of(f, 36 * 36);
    host_fs::memory_folder dir = hold(f);
    host_fs::ordered_read read;
    EXPECT_EQ(screen_of(dir, 128, &read), model_screen(f, 128, names));
    EXPECT_EQ(read == host_fs::ordered_read::named, GetParam().one_read);
    EXPECT_EQ(passed(dir, f), names);
}

INSTANTIATE_TEST_SUITE_P(kinds, million_names,
                         ::testing::Values(million_case{"short_names",
                                                        [](size_t i) {
                                                            char text[16];
                                                            snprintf(text, sizeof text, "%08zu", i);
                                                            return std::string(text);
                                                        },
                                                        true},
                                           // Every hundredth a case twin of the one before: the
                                           // one that loses its natural name takes an alias.
                                           million_case{"short_names_and_twins",
                                                        [](size_t i) {
                                                            char text[16];
                                                            snprintf(text, sizeof text,
                                                                     i % 100 == 1 ? "F%07zu.Txt" : "f%07zu.txt",
                                                                     i % 100 == 1 ? i - 1 : i);
                                                            return std::string(text);
                                                        },
                                                        false},
                                           million_case{"long_names_of_one_family",
                                                        [](size_t i) {
                                                            char text[24];
                                                            snprintf(text, sizeof text, "Report %07zu.text", i);
                                                            return std::string(text);
                                                        },
                                                        true}),
                         [](const ::testing::TestParamInfo<million_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
