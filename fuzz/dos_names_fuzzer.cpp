// Host names to DOS names, on a real directory filled from the input (in
// a tmpfs directory where there is one, emptied for every input). Every
// entry must get a valid, upper-case 8.3 name unique in the directory; a
// host name that upper-cases to a valid name keeps it, the one that sorts
// first (bytewise) when several do; every other entry takes, in host-name
// order, the first of its aliases no natural name or earlier entry holds,
// and the alias has the form the host name gives it. Looking a DOS name up
// (in any case) finds the same entry, dos_name_of agrees, a name nobody
// holds finds nothing, and a streaming scan with a pattern yields exactly
// the listed entries that match, in listing order. The names are those of
// the plain model of names (tests/host/names_model.h); families of a few
// hash values and a volume that keeps short names (both chosen by the
// input) bring the wide aliases and the volume's short names within reach.
#include <dirent.h>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/names_model.h"
#include "host_fs/for_tests.h"
#include "host_fs/scan.h"
#include "naming/matching.h"
#include "naming/names.h"

namespace {

using model::digits_after_tilde;
using model::valid_83_model;

constexpr unsigned HASH_VALUES = 36 * 36;
constexpr size_t MANY_MAX = 300;
// Hash values a family hands out, as the input chooses: 0 is the full
// HASH_VALUES; with the others a few dozen names run a family out.
constexpr unsigned FAMILY_VALUES[] = {0, 36, 12, 3};
// Every entry of a small directory is looked up, a few of a big one: each
// lookup of a crowded family reads the whole directory several times.
constexpr size_t LOOKUPS_ALL = 24;
constexpr size_t LOOKUPS_SAMPLE = 6;

// Pieces that make collisions, aliases and odd names likely.
const char* const PIECES[] = {"a",        "b",      "A",   "B",        ".",  "~", "_", " ", "1",  "+",   ",", "[",
                              "\xc3\xa9", "readme", "txt", "longname", "~1", "x", "-", "$", "..", "TXT", "c", "9"};

// Empty until the first input creates the directory, then the same path for the life of the
// process.
std::string work_dir;

// Names are collected before the first unlink, so the directory does not change while readdir
// walks it. unlink is enough because the inputs create plain files only.
void empty_work_dir() {
    DIR* dir = opendir(work_dir.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) unlink((work_dir + "/" + name).c_str());
}

// Runs at normal exit. The directory has to be emptied first, since rmdir refuses one that still
// holds entries.
void remove_work_dir() {
    empty_work_dir();
    rmdir(work_dir.c_str());
}

// Does its work on the first input only. Later inputs reuse the directory, and the exit handler is
// registered once.
void make_work_dir() {
    if (!work_dir.empty()) return;
    struct stat st;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
                           ? "/dev/shm"
                           : (tmp != nullptr && *tmp != 0 ? tmp : "/tmp");
    std::string pattern = base + "/tova-fuzz-names-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so pattern holds the real path afterwards
    // and can be copied to work_dir.
    fuzz_check(mkdtemp(pattern.data()) != nullptr, "a temporary directory can be made",
               [&] { return std::string(pattern); });
    work_dir = pattern;
    std::atexit(remove_work_dir);
}

// Changes ASCII letters only, whatever the locale. The bytes of a UTF-8 letter such as "\xc3\xa9"
// pass through unchanged and are later refused by valid_char.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string upper_text(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

std::string lower_text(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

// Expects a character already put through upper: a lower-case letter is not accepted here. The dot
// is not in the set either, which valid_83_model relies on.
bool valid_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::string("!#$%&'()-@^_{}~`").find(c) != std::string::npos;
}

bool hash_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// The limit counts the characters kept, not those read: "Long name" with limit 5 skips the blank
// and gives "LONGN".
std::string valid_part(const std::string& text, size_t limit) {
    std::string out;
    for (char c : text) {
        if (out.size() < limit && valid_char(upper(c))) out += upper(c);
    }
    return out;
}

// The alias's form: prefix, "~", two hash characters, extension.
void check_alias_form(const std::string& host, const std::string& alias) {
    const size_t dot = alias.find('.');
    const std::string base = alias.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : alias.substr(dot + 1);
    // Four characters are the least a base can have: one of prefix, the "~" and two of hash. The
    // size test comes first because the indexes after it would wrap on a shorter base.
    fuzz_check(base.size() >= 4 && base[base.size() - 3] == '~' && hash_char(base[base.size() - 2]) &&
                   hash_char(base[base.size() - 1]),
               "an alias ends its base in ~ and two hash characters", [&] { return std::string(alias); });
    if (host.compare(0, 2, "..") == 0) return;  // how many leading dots go is the code's choice
    // One leading dot is dropped before the split, so ".readme" has no extension and its prefix is
    // "READM".
    const std::string rest = host[0] == '.' ? host.substr(1) : host;
    const size_t last_dot = rest.rfind('.');
    // The last dot splits the name, and earlier dots fall out as invalid characters: "a.b.text"
    // gives prefix "AB" and extension "TEX".
    std::string prefix = valid_part(rest.substr(0, last_dot), 5);
    // A base with no valid character still needs a prefix: "+.txt" becomes "X~", two hash
    // characters and ".TXT".
    if (prefix.empty()) prefix = "X";
    const std::string want_ext = last_dot == std::string::npos ? "" : valid_part(rest.substr(last_dot + 1), 3);
    fuzz_check(base.substr(0, base.size() - 3) == prefix, "an alias begins with the valid characters of the base",
               [&] { return std::string(fuzz_visible(host) + " -> " + alias); });
    fuzz_check(ext == want_ext, "an alias keeps the valid characters of the extension",
               [&] { return std::string(fuzz_visible(host) + " -> " + alias); });
}

// Reads the two characters before the dot, or before the end, as a base-36 number with A as 10:
// "AB~1Z" gives 1 * 36 + 35 = 71. The alias must have that form, as the characters are not checked
// here.
unsigned hash_value(const std::string& alias) {
    const size_t end = alias.find('.') == std::string::npos ? alias.size() : alias.find('.');
    auto digit = [](char c) { return static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10); };
    return digit(alias[end - 2]) * 36 + digit(alias[end - 1]);
}

// The volume that keeps short names, played by the work directory: the
// raw short names it holds, by host name.
bool volume_on = false;
std::map<std::string, std::string> volume_shorts;

bool volume_keeps(const std::string& dir) { return volume_on && dir == work_dir; }

bool volume_short_name(const std::string&, std::string_view host_name, std::string* out) {
    auto it = volume_shorts.find(std::string(host_name));
    if (it == volume_shorts.end()) return false;
    *out = it->second;
    return true;
}

// As ntfs-3g: a name finds the entry of that long name or of that short
// name, whatever the case.
uint64_t volume_entry_named(const std::string& dir, std::string_view name) {
    struct stat st;
    if (lstat((dir + "/" + std::string(name)).c_str(), &st) == 0) return st.st_ino;
    for (const auto& [host, text] : volume_shorts) {
        if (upper_text(text) == upper_text(std::string(name)) && lstat((dir + "/" + host).c_str(), &st) == 0) {
            return st.st_ino;
        }
    }
    return 0;
}

constexpr host_fs::volume_names FUZZ_VOLUME{volume_keeps, volume_short_name, volume_entry_named};

// Whether a name is one of the host name's wide aliases.
bool is_wide_alias(const std::string& host, const std::string& name) {
    for (unsigned attempt = 0; attempt < 64; ++attempt) {
        if (host_fs::wide_alias_for(host, attempt) == name) return true;
    }
    return false;
}

// About one name in eight is raw bytes, without the slash and zero that no file name can hold; the
// rest are joined from PIECES. The result may be empty, "." or "..", which create turns down.
std::string make_host_name(FuzzedDataProvider& in) {
    std::string name;
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
        for (char c : in.ConsumeRandomLengthString(40)) {
            if (c != '/' && c != 0) name += c;
        }
    } else {
        const int pieces = in.ConsumeIntegralInRange<int>(1, 8);
        for (int i = 0; i < pieces; ++i) name += PIECES[in.ConsumeIntegralInRange<size_t>(0, std::size(PIECES) - 1)];
    }
    return name;
}

bool create(const std::string& name, std::set<std::string>* hosts) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // O_EXCL makes a repeated name fail, so made gets each name once. A name the file system
    // refuses is skipped too, and hosts stays equal to what is on disk.
    const int fd = open((work_dir + "/" + name).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) return false;
    close(fd);
    hosts->insert(name);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    make_work_dir();
    empty_work_dir();
    FuzzedDataProvider in(data, size);
    const bool is_root = in.ConsumeBool();
    const unsigned family_values = FAMILY_VALUES[in.ConsumeIntegralInRange<size_t>(0, std::size(FAMILY_VALUES) - 1)];
    host_fs::use_family_values(family_values);
    volume_on = in.ConsumeBool();
    volume_shorts.clear();
    host_fs::use_volume_names(volume_on ? &FUZZ_VOLUME : nullptr);
    std::set<std::string> hosts;
    std::vector<std::string> made;
    const int steps = in.ConsumeIntegralInRange<int>(1, 16);
    for (int s = 0; s < steps && in.remaining_bytes() > 0; ++s) {
        const int op = in.ConsumeIntegralInRange<int>(0, 10);
        if (op == 0 && !made.empty()) {
            // A natural name spelling another entry's alias.
            const std::string& other = made[in.ConsumeIntegralInRange<size_t>(0, made.size() - 1)];
            const unsigned values = family_values == 0 ? HASH_VALUES : family_values;
            const unsigned step = in.ConsumeIntegralInRange<unsigned>(0, 2);
            std::string alias = model::model_alias_at(other, (model::model_first_value(other, values) + step) % values);
            if (in.ConsumeBool()) alias = lower_text(alias);
            if (create(alias, &hosts)) made.push_back(alias);
        } else if (op == 10 && !made.empty()) {
            // A natural name spelling another entry's wide alias.
            const std::string& other = made[in.ConsumeIntegralInRange<size_t>(0, made.size() - 1)];
            const std::string wide = host_fs::wide_alias_for(other, in.ConsumeIntegralInRange<unsigned>(0, 2));
            if (create(lower_text(wide), &hosts)) made.push_back(lower_text(wide));
        } else if (op == 1 && hosts.size() < 50) {
            // Many entries of one family, to need several passes of a scan.
            const std::string stem = make_host_name(in);
            const size_t count = in.ConsumeIntegralInRange<size_t>(1, MANY_MAX);
            const std::string ext = in.ConsumeBool() ? ".longext" : "";
            for (size_t i = 0; i < count; ++i) {
                const std::string name = stem + "-" + std::to_string(i) + ext;
                if (create(name, &hosts)) made.push_back(name);
            }
        } else {
            const std::string name = make_host_name(in);
            if (create(name, &hosts)) made.push_back(name);
        }
    }

    for (const std::string& host : hosts) {
        fuzz_check(host_fs::valid_83(host) == valid_83_model(host), "valid_83 follows the rules of names",
                   [&] { return std::string(fuzz_visible(host)); });
    }
    // The volume's short names: of its form, unique on it, some of them
    // other entries' natural names, some of a form DOS cannot use.
    if (volume_on) {
        std::set<std::string> used;
        unsigned serial = 1;
        for (const std::string& host : hosts) {
            if (in.remaining_bytes() == 0 || !in.ConsumeBool()) continue;
            std::string text;
            switch (in.ConsumeIntegralInRange<int>(0, 3)) {
                case 0: text = "AB~C"; break;
                case 1: text = upper_text(host).substr(0, 8); break;
                case 2: text = "s" + std::to_string(serial) + "~" + std::to_string(serial); break;
                default: text = "S~" + std::to_string(serial) + ".TXT"; break;
            }
            ++serial;
            if (used.insert(upper_text(text)).second) volume_shorts[host] = text;
        }
    }
    model::names_model_folder folder;
    folder.hosts = hosts;
    folder.short_names = volume_on;
    folder.shorts = volume_shorts;
    folder.family_values = family_values == 0 ? HASH_VALUES : family_values;

    std::vector<host_fs::dos_entry> listed = host_fs::list_directory(work_dir, is_root);
    std::vector<host_fs::dos_entry> all = listed;
    if (!is_root) {
        fuzz_check(listed.size() >= 2 && listed[0].dos_name == "." && listed[1].dos_name == ".." &&
                       listed[0].host_name == "." && listed[1].host_name == "..",
                   "a directory other than a root lists . and .. first");
        listed.erase(listed.begin(), listed.begin() + 2);
    }
    const std::map<std::string, std::string> expected = model::model_names(folder);
    fuzz_check(listed.size() == hosts.size(), "every host entry is listed once", [&] {
        return std::string(std::to_string(listed.size()) + " listed, " + std::to_string(hosts.size()) + " made");
    });
    std::set<std::string> seen_hosts;
    std::set<std::string> seen_names;
    for (const host_fs::dos_entry& e : listed) {
        const std::string what = fuzz_visible(e.host_name) + " -> " + fuzz_visible(e.dos_name);
        fuzz_check(hosts.count(e.host_name) == 1 && seen_hosts.insert(e.host_name).second,
                   "the listing holds the directory's entries once each", [&] { return std::string(what); });
        fuzz_check(host_fs::valid_83(e.dos_name) && e.dos_name == upper_text(e.dos_name),
                   "a DOS name is a valid upper-case 8.3 name", [&] { return std::string(what); });
        fuzz_check(seen_names.insert(e.dos_name).second, "no two entries share a DOS name",
                   [&] { return std::string(what); });
        const auto want = expected.find(e.host_name);
        fuzz_check(want != expected.end() && want->second == e.dos_name, "the names are the ones the rules give", [&] {
            return std::string(what + ", expected " + (want == expected.end() ? "none" : want->second));
        });
        const auto short_name = volume_shorts.find(e.host_name);
        const bool volume_name = short_name != volume_shorts.end() && upper_text(short_name->second) == e.dos_name;
        if (e.dos_name != upper_text(e.host_name) && !volume_name && !is_wide_alias(e.host_name, e.dos_name)) {
            check_alias_form(e.host_name, e.dos_name);
            const std::string first = host_fs::alias_for(e.host_name, 0);
            const std::string second = host_fs::alias_for(e.host_name, 1);
            fuzz_check(hash_value(second) == (hash_value(first) + 1) % HASH_VALUES,
                       "the next alias takes the next hash value",
                       [&] { return std::string(first + " then " + second); });
        }
    }

    std::vector<size_t> picks;
    if (listed.size() <= LOOKUPS_ALL) {
        for (size_t i = 0; i < listed.size(); ++i) picks.push_back(i);
    } else {
        for (size_t k = 0; k < LOOKUPS_SAMPLE; ++k) {
            picks.push_back(in.ConsumeIntegralInRange<size_t>(0, listed.size() - 1));
        }
    }
    for (size_t i : picks) {
        const host_fs::dos_entry& e = listed[i];
        const std::string what = fuzz_visible(e.host_name) + " -> " + e.dos_name;
        fuzz_check(host_fs::lookup(work_dir, e.dos_name) == e.host_name, "a DOS name finds its entry",
                   [&] { return std::string(what); });
        fuzz_check(host_fs::lookup(work_dir, lower_text(e.dos_name)) == e.host_name,
                   "a DOS name finds its entry in any case", [&] { return std::string(what); });
        fuzz_check(
            host_fs::dos_name_of(work_dir, e.host_name) == e.dos_name, "dos_name_of agrees with the listing",
            [&] { return std::string(what + ", dos_name_of gives " + host_fs::dos_name_of(work_dir, e.host_name)); });
    }
    for (const char* absent : {"NOBODY.HAS", "ZZ~ZZ.ZZZ", "X~00"}) {
        if (!seen_names.count(absent)) {
            fuzz_check(host_fs::lookup(work_dir, absent).empty(), "a name nobody holds finds nothing",
                       [&] { return std::string(absent); });
        }
    }

    // A streaming scan yields the listing's matches in listing order.
    std::string pattern;
    if (!listed.empty() && in.ConsumeBool()) {
        pattern = listed[in.ConsumeIntegralInRange<size_t>(0, listed.size() - 1)].dos_name;
        for (char& c : pattern) {
            const int change = in.ConsumeIntegralInRange<int>(0, 5);
            if (change == 0) c = '?';
            if (change == 1) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        if (in.ConsumeBool()) pattern = pattern.substr(0, pattern.find('.')) + ".*";
    } else {
        pattern = in.ConsumeRandomLengthString(16);
    }
    std::vector<host_fs::dos_entry> want_scan;
    for (const host_fs::dos_entry& e : all) {
        if (host_fs::pattern_matches(pattern, e.dos_name)) want_scan.push_back(e);
    }
    std::vector<host_fs::dos_entry> got_scan;
    host_fs::scan_directory(work_dir, is_root, pattern, [&](const host_fs::dos_entry& e) {
        got_scan.push_back(e);
        return true;
    });
    fuzz_check(got_scan.size() == want_scan.size(), "a scan yields every match once", [&] {
        return std::string("pattern " + fuzz_visible(pattern) + ": " + std::to_string(got_scan.size()) + " found, " +
                           std::to_string(want_scan.size()) + " expected");
    });
    for (size_t i = 0; i < got_scan.size(); ++i) {
        fuzz_check(got_scan[i].host_name == want_scan[i].host_name && got_scan[i].dos_name == want_scan[i].dos_name,
                   "a scan yields the listing's matches in its order", [&] {
                       return std::string("pattern " + fuzz_visible(pattern) + " at " + std::to_string(i) + ": " +
                                          got_scan[i].dos_name + " for " + want_scan[i].dos_name);
                   });
    }
    return 0;
}
