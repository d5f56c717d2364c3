// The naming rules on a folder held in memory, filled from the input: the
// one read of a first screen gives the first entries in listing order
// (directories first, then by host name with ASCII letters folded, then
// bytewise) and, where it names them, the names of the plain model of
// names (tests/host/names_model.h); one streaming pass over the whole
// folder gives the model's names. No file is made, so an input may hold
// thousands of names; families of a few hash values (chosen by the input)
// bring crowded families and wide aliases within reach.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz_check.h"
#include "host/names_model.h"
#include "naming/directory_pass.h"
#include "naming/for_tests.h"
#include "naming/matching_internal.h"
#include "naming/memory_folder.h"
#include "naming/ordered_read.h"

namespace {

constexpr unsigned HASH_VALUES = 36 * 36;
constexpr unsigned FAMILY_VALUES[] = {0, 36, 12, 3};
constexpr size_t MANY_MAX = 3000;

const char* const PIECES[] = {"a",   "b",      "A",   "B",        ".",  "~", "_", " ", "1",  "+",   ",", "[",
                              "rep", "readme", "txt", "longname", "~1", "x", "-", "$", "..", "TXT", "c", "9"};

std::string folded(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string make_host_name(FuzzedDataProvider& in) {
    std::string name;
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
        for (char c : in.ConsumeRandomLengthString(40)) {
            if (c != '/' && c != 0 && static_cast<unsigned char>(c) < 0x80) name += c;
        }
    } else {
        const int pieces = in.ConsumeIntegralInRange<int>(1, 8);
        for (int i = 0; i < pieces; ++i) name += PIECES[in.ConsumeIntegralInRange<size_t>(0, std::size(PIECES) - 1)];
    }
    return name;
}

struct entry {
    bool directory;
    std::string name;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const unsigned family_values = FAMILY_VALUES[in.ConsumeIntegralInRange<size_t>(0, std::size(FAMILY_VALUES) - 1)];
    const unsigned values = family_values == 0 ? HASH_VALUES : family_values;
    host_fs::use_family_values(family_values);
    std::vector<entry> entries;
    std::set<std::string> hosts;
    auto add = [&](const std::string& name, bool directory) {
        if (name.empty() || name == "." || name == ".." || !hosts.insert(name).second) return;
        entries.push_back(entry{directory, name});
    };
    const int steps = in.ConsumeIntegralInRange<int>(1, 24);
    for (int s = 0; s < steps && in.remaining_bytes() > 0; ++s) {
        const int op = in.ConsumeIntegralInRange<int>(0, 9);
        const std::string other = entries.empty()
                                      ? "x"
                                      : entries[in.ConsumeIntegralInRange<size_t>(0, entries.size() - 1)].name;
        if (op == 0) {
            // A natural name spelling another entry's alias.
            const unsigned step = in.ConsumeIntegralInRange<unsigned>(0, 2);
            add(model::model_alias_at(other, (model::model_first_value(other, values) + step) % values),
                in.ConsumeBool());
        } else if (op == 1) {
            add(host_fs::wide_alias_for(other, in.ConsumeIntegralInRange<unsigned>(0, 2)), false);
        } else if (op == 2) {
            // A case twin of another entry.
            std::string twin = other;
            for (char& c : twin) {
                if (in.ConsumeBool()) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
            }
            add(twin, in.ConsumeBool());
        } else if (op == 3) {
            // Many entries of one family.
            const std::string stem = make_host_name(in);
            const size_t count = in.ConsumeIntegralInRange<size_t>(1, MANY_MAX);
            const std::string ext = in.ConsumeBool() ? ".longext" : "";
            for (size_t i = 0; i < count; ++i) add(stem + "-" + std::to_string(i) + ext, false);
        } else {
            add(make_host_name(in), in.ConsumeIntegralInRange<int>(0, 5) == 0);
        }
    }
    // The folder's own order, as the input says.
    for (size_t i = entries.size(); i > 1 && in.remaining_bytes() > 0; --i) {
        std::swap(entries[i - 1], entries[in.ConsumeIntegralInRange<size_t>(0, i - 1)]);
    }

    model::names_model_folder m;
    m.hosts = hosts;
    m.family_values = values;
    const std::map<std::string, std::string> names = model::model_names(m);
    host_fs::memory_folder dir;
    uint64_t ino = 1;
    for (const entry& e : entries) dir.add(e.name, e.directory, ino++);

    std::vector<entry> sorted = entries;
    std::sort(sorted.begin(), sorted.end(), [](const entry& a, const entry& b) {
        if (a.directory != b.directory) return a.directory;
        const std::string fa = folded(a.name);
        const std::string fb = folded(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    const size_t limit = in.ConsumeIntegralInRange<size_t>(0, 130);
    std::vector<host_fs::listed_entry> screen;
    const host_fs::ordered_read read = host_fs::read_first_listed(dir, limit, &screen);
    fuzz_check(read != host_fs::ordered_read::unreadable, "a folder in memory can be read");
    fuzz_check(screen.size() == std::min(limit, sorted.size()), "the screen holds the first entries");
    for (size_t i = 0; i < screen.size(); ++i) {
        fuzz_check(screen[i].key.host_name == sorted[i].name && screen[i].key.directory == sorted[i].directory,
                   "the screen is in listing order", [&] { return fuzz_visible(screen[i].key.host_name); });
        if (read != host_fs::ordered_read::named) continue;
        const auto found = names.find(sorted[i].name);
        fuzz_check(found != names.end() && found->second == screen[i].dos_name,
                   "the one read names an entry as the model does",
                   [&] { return fuzz_visible(sorted[i].name) + " -> " + screen[i].dos_name; });
    }

    host_fs::fcb_name all;
    host_fs::pattern_to_fcb("*.*", &all);
    host_fs::pass_request request = host_fs::request_for(dir, all);
    std::unordered_set<std::string> batch(hosts.begin(), hosts.end());
    request.preformed = &batch;
    request.batch_limit = batch.size();
    request.whole_batch = true;
    std::map<std::string, std::string> passed;
    for (host_fs::found_entry& f : host_fs::run_pass(std::move(request)).found) passed[f.host_name] = f.dos_name;
    fuzz_check(passed == names, "one pass over the folder names it as the model does");
    return 0;
}
