// The streaming directory pass against the plain model of names
// (host/names_model.h) on random folders, seeded and reproducible: every
// entry's DOS name in the whole listing, for one host name, and in the
// scans of patterns that cut the folder into several passes. Small
// families (a few hash values each) bring a few dozen names to the wide
// aliases; a folder of the test's plays a volume that keeps short names.
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "host/host_fs_fixture.h"
#include "host/names_model.h"
#include "host_fs/for_tests.h"

namespace {

using model::model_names;
using model::model_upper;
using model::names_model_folder;

// The volume: folders under `volume_root` keep short names, `volume_shorts`
// holds them by host name.
std::string volume_root;
std::map<std::string, std::string> volume_shorts;

bool keeps(const std::string& dir) { return !volume_root.empty() && dir.rfind(volume_root, 0) == 0; }

bool short_name(const std::string&, std::string_view host_name, std::string* out) {
    auto it = volume_shorts.find(std::string(host_name));
    if (it == volume_shorts.end()) return false;
    *out = it->second;
    return true;
}

uint64_t inode_of(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// As ntfs-3g: a name finds the entry of that long name or of that short
// name, whatever the case.
uint64_t entry_named(const std::string& dir, std::string_view name) {
    if (uint64_t ino = inode_of(dir + "/" + std::string(name))) return ino;
    for (const auto& [host, text] : volume_shorts) {
        if (model_upper(text) == model_upper(std::string(name))) return inode_of(dir + "/" + host);
    }
    return 0;
}

constexpr host_fs::volume_names TEST_VOLUME{keeps, short_name, entry_named};

struct folder_kind {
    const char* name;
    unsigned family_values;  // 0: the full 1,296
    bool short_names;
    size_t crowd;  // how many names a crowded family gets
    unsigned seeds;
};

void PrintTo(const folder_kind& kind, std::ostream* out) { *out << kind.name; }

const char* const PIECES[] = {"a", "b",   "A",   "B",   ".",  "~",  "_",        " ",  "1",  "+",   ",",
                              "[", "rd",  "txt", "TXT", "ln", "~1", "longname", "x",  "-",  "$",   "c",
                              "9", "rep", "csv", "con", "..", "R",  "q.csv",    "e~", "AB", "ab~", "{"};

class names_model_diff : public host_fs_dir, public ::testing::WithParamInterface<folder_kind> {
protected:
    void SetUp() override {
        host_fs_dir::SetUp();
        host_fs::use_family_values(GetParam().family_values);
        if (GetParam().short_names) {
            volume_root = root;
            host_fs::use_volume_names(&TEST_VOLUME);
        }
    }
    void TearDown() override {
        host_fs::use_volume_names(nullptr);
        host_fs::use_family_values(0);
        volume_root.clear();
        volume_shorts.clear();
        host_fs_dir::TearDown();
    }

    unsigned values() const { return GetParam().family_values == 0 ? 36 * 36 : GetParam().family_values; }

    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }

    std::string random_name() {
        std::string name;
        const size_t pieces = 1 + pick(5);
        for (size_t i = 0; i < pieces; ++i) name += PIECES[pick(std::size(PIECES))];
        return name;
    }

    void add(const std::string& name) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return;
        if (!folder.hosts.insert(name).second) return;
        touch(name);
    }

    // A random folder in a fresh directory: odd names, crowded families,
    // natural names that spell other entries' aliases and wide aliases, and
    // on the volume short names, some of them other entries' natural names.
    void make_folder() {
        root = make_temp();
        if (GetParam().short_names) volume_root = root;
        folder = names_model_folder();
        folder.short_names = GetParam().short_names;
        folder.family_values = values();
        volume_shorts.clear();
        std::vector<std::string> made;
        const size_t steps = 20 + pick(40);
        for (size_t s = 0; s < steps; ++s) {
            const size_t op = pick(10);
            if (op == 0 && !folder.hosts.empty()) {
                const std::string other = *std::next(folder.hosts.begin(),
                                                     static_cast<long>(pick(folder.hosts.size())));
                std::string alias = model::model_alias_at(other, static_cast<unsigned>(pick(values())));
                add(pick(2) ? model::model_upper(alias) : ascii_lower(alias));
            } else if (op == 1 && !folder.hosts.empty()) {
                const std::string other = *std::next(folder.hosts.begin(),
                                                     static_cast<long>(pick(folder.hosts.size())));
                add(ascii_lower(host_fs::wide_alias_for(other, static_cast<unsigned>(pick(3)))));
            } else if (op == 2) {
                const std::string stem = random_name();
                const std::string ext = pick(2) ? ".csv" : "";
                const size_t count = GetParam().crowd / 2 + pick(GetParam().crowd);
                for (size_t i = 0; i < count; ++i) add(stem + " " + std::to_string(i) + ext);
            } else if (op == 3 && !folder.hosts.empty()) {
                const std::string other = *std::next(folder.hosts.begin(),
                                                     static_cast<long>(pick(folder.hosts.size())));
                add(pick(2) ? model_upper(other) : ascii_lower(other));
            } else {
                add(random_name());
            }
        }
        if (folder.short_names) give_short_names();
        folder.shorts = volume_shorts;
    }

    void give_short_names() {
        std::set<std::string> used;
        unsigned serial = 1;
        for (const std::string& host : folder.hosts) {
            if (model::valid_83_model(host) || pick(3) == 0) continue;
            std::string text;
            const size_t kind = pick(8);
            if (kind == 0) {
                text = "AB~C";  // not of the volume's form: never used
            } else if (kind == 1) {
                // Another entry's natural name: it stays that entry's.
                text = "KEPT~" + std::to_string(serial++);
                add(ascii_lower(text));
            } else {
                text = "S" + std::to_string(pick(100)) + "~" + std::to_string(serial++);
                if (pick(2)) text += ".csv";
                if (pick(2)) text = ascii_lower(text);
            }
            if (used.insert(model_upper(text)).second) volume_shorts[host] = text;
        }
    }

    // The patterns a folder is scanned with: all, by extension, by the
    // first characters of a wide or family alias, and single names.
    std::vector<std::string> patterns_for(const std::map<std::string, std::string>& names) {
        std::vector<std::string> patterns = {"*.*", "*", "*.CSV", "?~*.*", "S*.*"};
        for (int k = 0; k < 4 && !names.empty(); ++k) {
            const std::string name = std::next(names.begin(), static_cast<long>(pick(names.size())))->second;
            patterns.push_back(name);
            patterns.push_back(name.substr(0, name.find('~') == std::string::npos ? 1 : name.find('~') + 1) + "*.*");
        }
        return patterns;
    }

    std::mt19937 random;
    names_model_folder folder;
};

TEST_P(names_model_diff, the_pass_gives_the_names_the_model_gives) {
    size_t wide_seen = 0;
    size_t shorts_seen = 0;
    for (unsigned seed = 1; seed <= GetParam().seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random.seed(seed);
        make_folder();
        const std::map<std::string, std::string> expected = model_names(folder);
        const dos_entries whole = host_fs::list_directory(root, true);
        ASSERT_EQ(by_host(whole), expected);
        for (const auto& [host, name] : expected) {
            const std::string base = name.substr(0, name.find('.'));
            if (base.find('~') != std::string::npos && base.size() - base.find('~') > 3 &&
                host_fs::wide_alias_for(host, 0).substr(0, 1) == name.substr(0, 1) && name != model_upper(host)) {
                ++wide_seen;
            }
            if (folder.shorts.count(host) && name == model_upper(folder.shorts.at(host))) ++shorts_seen;
        }
        for (int k = 0; k < 3 && !expected.empty(); ++k) {
            const auto& [host, name] = *std::next(expected.begin(), static_cast<long>(pick(expected.size())));
            EXPECT_EQ(host_fs::dos_name_of(root, host), name) << host;
        }
        for (const std::string& pattern : patterns_for(expected)) {
            std::set<std::pair<std::string, std::string>> want;
            for (const auto& [host, name] : expected) {
                if (host_fs::pattern_matches(pattern, name)) want.emplace(host, name);
            }
            std::set<std::pair<std::string, std::string>> got;
            for (const host_fs::dos_entry& e : streamed(root, pattern)) {
                EXPECT_TRUE(got.emplace(e.host_name, e.dos_name).second) << pattern << ": " << e.host_name << " twice";
            }
            EXPECT_EQ(got, want) << pattern;
        }
    }
    // The folders reach what they are made for.
    if (GetParam().family_values != 0 || GetParam().crowd > 36 * 36) {
        EXPECT_GT(wide_seen, 0u);
    }
    if (GetParam().short_names) {
        EXPECT_GT(shorts_seen, 0u);
    }
}

// Beside a family of more claimants than half its values, an entry of
// another family is named, looked up and found by a pattern (a pass asked
// for it alone once repeated itself without end).
class crowded_folder : public host_fs_dir {};

TEST_F(crowded_folder, an_entry_beside_a_crowded_family_is_named) {
    for (int i = 0; i < 700; ++i) touch("e~csv " + std::to_string(i));
    touch("x y.txt");
    const std::map<std::string, std::string> names = by_host(host_fs::list_directory(root, true));
    ASSERT_EQ(names.size(), 701u);
    const std::string alias = host_fs::alias_for("x y.txt", 0);
    EXPECT_EQ(names.at("x y.txt"), alias);
    EXPECT_EQ(host_fs::dos_name_of(root, "x y.txt"), alias);
    EXPECT_EQ(host_fs::lookup(root, alias), "x y.txt");
    const dos_entries found = streamed(root, "X*.*");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].dos_name, alias);
    EXPECT_EQ(host_fs::dos_name_of(root, "e~csv 5"), names.at("e~csv 5"));
}

// A family run out by natural names that spell its aliases: looked up by
// its wide alias, each entry is the one the listing shows under it, though
// those natural names cannot match the wide alias asked for.
TEST_F(crowded_folder, a_wide_alias_finds_the_entry_listed_under_it) {
    for (int i = 0; i < 1296; ++i) touch(",q.csv " + std::to_string(i));
    touch("q~00.csv");
    touch("q~01.csv");
    auto wide_named = [this] {
        std::map<std::string, std::string> wide;
        for (const auto& [host, name] : by_host(host_fs::list_directory(root, true))) {
            if (name.find('~') == 1 && name.size() > 8 && name != ascii_upper(host)) wide[host] = name;
        }
        return wide;
    };
    std::map<std::string, std::string> wide = wide_named();
    ASSERT_EQ(wide.size(), 2u);
    // The first one's first wide alias becomes a natural name: it moves on
    // to its next one.
    const std::string moved = wide.begin()->first;
    touch(ascii_lower(wide.begin()->second));
    wide = wide_named();
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide.at(moved), host_fs::wide_alias_for(moved, 1));
    for (const auto& [host, name] : wide) {
        EXPECT_EQ(host_fs::lookup(root, name), host) << name;
        const dos_entries found = streamed(root, name);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0].host_name, host) << name;
    }
}

// A host name that loses its natural name to another spelling of it
// before its family is crowded still gets a wide alias once the family
// runs out. The two spellings must be read first: tmpfs lists the newest
// entries first, so they are made last there.
TEST_F(crowded_folder, a_natural_name_lost_early_still_gets_a_wide_alias) {
    struct stat st;
    if (stat("/dev/shm", &st) != 0 || !S_ISDIR(st.st_mode) || access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "needs a tmpfs at /dev/shm to fix the order entries are read in";
    }
    root = make_temp("/dev/shm");
    ASSERT_FALSE(root.empty());
    model::names_model_folder folder;
    for (int i = 0; i < 1300; ++i) folder.hosts.insert("readme--" + std::to_string(i) + ".txt");
    folder.hosts.insert("README.TXT");
    folder.hosts.insert("readme.txt");
    for (const std::string& host : folder.hosts) {
        if (host != "README.TXT" && host != "readme.txt") touch(host);
    }
    touch("README.TXT");
    touch("readme.txt");
    const std::map<std::string, std::string> expected = model_names(folder);
    ASSERT_EQ(expected.at("readme.txt"), host_fs::wide_alias_for("readme.txt", 0));
    EXPECT_EQ(by_host(host_fs::list_directory(root, true)), expected);
    EXPECT_EQ(host_fs::dos_name_of(root, "readme.txt"), expected.at("readme.txt"));
}

// Natural names that spell a family's aliases, read before any entry of
// that family: looked up by a wide alias, the family's claimants must still
// count them, or the family seems to have room left and the entry listed
// under its wide alias is not found by it. On a volume that keeps short
// names the values with digits only are held as well, so two such natural
// names run a family of twelve out.
struct early_naturals_case {
    const char* name;
    bool short_names;
    std::vector<std::string> naturals;  // read first
    std::vector<std::string> claimants;
};

void PrintTo(const early_naturals_case& c, std::ostream* out) { *out << c.name; }

class naturals_read_first : public host_fs_dir, public ::testing::WithParamInterface<early_naturals_case> {
protected:
    void TearDown() override {
        host_fs::use_volume_names(nullptr);
        host_fs::use_family_values(0);
        volume_root.clear();
        volume_shorts.clear();
        host_fs_dir::TearDown();
    }
};

TEST_P(naturals_read_first, the_wide_alias_finds_its_entry) {
    struct stat st;
    if (stat("/dev/shm", &st) != 0 || !S_ISDIR(st.st_mode) || access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "needs a tmpfs at /dev/shm to fix the order entries are read in";
    }
    root = make_temp("/dev/shm");
    ASSERT_FALSE(root.empty());
    constexpr unsigned VALUES = 12;
    host_fs::use_family_values(VALUES);
    model::names_model_folder folder;
    folder.family_values = VALUES;
    folder.short_names = GetParam().short_names;
    if (folder.short_names) {
        volume_root = root;
        host_fs::use_volume_names(&TEST_VOLUME);
    }
    // tmpfs lists the newest entries first: the natural names are made last.
    for (const std::string& host : GetParam().claimants) touch(host);
    for (const std::string& host : GetParam().naturals) touch(host);
    folder.hosts.insert(GetParam().claimants.begin(), GetParam().claimants.end());
    folder.hosts.insert(GetParam().naturals.begin(), GetParam().naturals.end());
    const std::map<std::string, std::string> expected = model_names(folder);
    ASSERT_EQ(by_host(host_fs::list_directory(root, true)), expected);
    size_t wide = 0;
    for (const auto& [host, name] : expected) {
        if (name.size() > 4 && name != model_upper(host)) ++wide;
        EXPECT_EQ(host_fs::lookup(root, name), host) << name;
        const dos_entries found = streamed(root, name);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0].host_name, host) << name;
    }
    EXPECT_GT(wide, 0u);
}

INSTANTIATE_TEST_SUITE_P(families, naturals_read_first,
                         ::testing::Values(early_naturals_case{"short_name_volume", true, {"X~0A", "X~0B"}, {"+"}},
                                           early_naturals_case{"plain_folder",
                                                               false,
                                                               {"x~00", "x~01", "x~02", "x~03", "x~04"},
                                                               {"+", "++", "+++", "++++", "[", "[[", "+[", "[+"}}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(folders, names_model_diff,
                         ::testing::Values(folder_kind{"full_families", 0, false, 12, 30},
                                           folder_kind{"full_families_crowded", 0, false, 1400, 2},
                                           folder_kind{"small_families", 36, false, 40, 60},
                                           folder_kind{"tiny_families", 12, false, 16, 60},
                                           folder_kind{"small_families_short_names", 36, true, 40, 60},
                                           folder_kind{"tiny_families_short_names", 12, true, 16, 60},
                                           folder_kind{"full_families_short_names", 0, true, 12, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
