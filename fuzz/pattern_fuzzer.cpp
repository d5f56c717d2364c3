// The DOS pattern matcher against a model written from DOS's rules: base
// and extension matched apart; "*" fills the rest of its field with "?";
// "?" matches one character or the end of the field; a blank matches only
// the end of the field; letters match in either case; a pattern without a
// dot has an empty extension; trailing blanks do not count; an empty
// pattern, one with a second dot, or one holding a character that ends a
// name in DOS's parser (" , ; < = > [ ] |), matches nothing. Names are what a listing holds: valid upper-case
// 8.3 names, "." and "..".
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_check.h"
#include "naming/matching.h"
#include "naming/names.h"

namespace {

constexpr char NAME_CHARS[] = "ABCXYZ019!#$%&'()-@^_{}~`";

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool field_model(const std::string& pattern, const std::string& name, size_t width) {
    std::string spread;
    for (char c : pattern) {
        if (spread.size() == width) break;
        if (c == '*') {
            spread.append(width - spread.size(), '?');
            break;
        }
        spread += c;
    }
    for (size_t i = 0; i < spread.size(); ++i) {
        const char p = spread[i];
        if (p == '?') continue;
        const bool name_ended = i >= name.size();
        if (p == ' ') {
            if (!name_ended) return false;
            continue;
        }
        if (name_ended || upper(p) != name[i]) return false;
    }
    return name.size() <= spread.size();
}

bool match_model(std::string pattern, const std::string& name) {
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    if (pattern.empty()) return false;
    if (pattern.find_first_of("\",;<=>[]|") != std::string::npos) return false;
    const size_t dot = pattern.find('.');
    const std::string base = pattern.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : pattern.substr(dot + 1);
    // After the extension nothing may follow: a second dot matches nothing.
    if (ext.find('.') != std::string::npos) return false;
    // "." and ".." are their whole base, with no extension.
    const size_t name_dot = name == "." || name == ".." ? std::string::npos : name.find('.');
    const std::string name_base = name.substr(0, name_dot);
    const std::string name_ext = name_dot == std::string::npos ? "" : name.substr(name_dot + 1);
    return field_model(base, name_base, 8) && field_model(ext, name_ext, 3);
}

std::string make_name(FuzzedDataProvider& in) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind == 0) return ".";
    if (kind == 1) return "..";
    std::string name;
    const size_t base = in.ConsumeIntegralInRange<size_t>(1, 8);
    for (size_t i = 0; i < base; ++i) name += NAME_CHARS[in.ConsumeIntegralInRange<size_t>(0, sizeof NAME_CHARS - 2)];
    const size_t ext = in.ConsumeIntegralInRange<size_t>(0, 3);
    if (ext > 0) name += '.';
    for (size_t i = 0; i < ext; ++i) name += NAME_CHARS[in.ConsumeIntegralInRange<size_t>(0, sizeof NAME_CHARS - 2)];
    return name;
}

// A pattern near the name: some characters turned into wild cards, lower
// case, blanks, or dropped; or the raw bytes of the input.
std::string make_pattern(FuzzedDataProvider& in, const std::string& name) {
    if (in.ConsumeBool()) return in.ConsumeRandomLengthString(40);
    std::string pattern;
    for (char c : name) {
        switch (in.ConsumeIntegralInRange<int>(0, 9)) {
            case 0: pattern += '?'; break;
            case 1: pattern += '*'; break;
            case 2: pattern += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; break;
            case 3: break;
            case 4: pattern += ' '; break;
            case 5:
                pattern += static_cast<char>(in.ConsumeIntegral<uint8_t>());
                pattern += c;
                break;
            default: pattern += c; break;
        }
    }
    pattern.append(in.ConsumeIntegralInRange<size_t>(0, 2), ' ');
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = make_name(in);
    const std::string pattern = make_pattern(in, name);

    const bool got = host_fs::pattern_matches(pattern, name);
    const bool want = match_model(pattern, name);
    fuzz_check(got == want, "the matcher agrees with DOS's rules", [&] {
        return std::string("pattern \"" + fuzz_visible(pattern) + "\", name \"" + name +
                           "\": " + (got ? "matches" : "does not match"));
    });

    fuzz_check(host_fs::pattern_matches(pattern + "   ", name) == got, "trailing blanks do not count");
    fuzz_check(host_fs::pattern_matches("*.*", name), "*.* matches every name", [&] { return std::string(name); });
    if (name != "." && name != "..") {
        fuzz_check(host_fs::pattern_matches(name, name), "a name matches itself", [&] { return std::string(name); });
        fuzz_check(host_fs::pattern_matches("*", name) == (name.find('.') == std::string::npos),
                   "* matches the names without an extension", [&] { return std::string(name); });
        fuzz_check(host_fs::valid_83(name) != host_fs::is_device_name(name),
                   "the names tried are valid 8.3 names, unless they name a device", [&] { return std::string(name); });
    }
    return 0;
}
