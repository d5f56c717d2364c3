// DOS names assigned to a whole folder at once, from the rules of names.
#include "host/names_model.h"

#include <string_view>
#include <vector>

#include "host_fs/for_tests.h"

namespace model {
namespace {

constexpr char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr unsigned WIDE_ATTEMPTS_TRIED = 64;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool valid_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::string_view("!#$%&'()-@^_{}~`").find(c) != std::string_view::npos;
}

unsigned digit_value(char c) { return static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10); }
bool hash_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Where the two hash characters of an alias stand: just before the dot or
// the end.
size_t hash_at(const std::string& alias) {
    const size_t dot = alias.find('.');
    return (dot == std::string::npos ? alias.size() : dot) - 2;
}

// The family an alias belongs to: the alias with its two hash characters
// left out.
std::string family_of_alias(const std::string& alias) {
    return alias.substr(0, hash_at(alias)) + alias.substr(hash_at(alias) + 2);
}

// Whether a natural name spells an alias: its base ends in "~" and two hash
// characters.
bool spells_alias(const std::string& name, std::string* family, unsigned* value) {
    const std::string base = name.substr(0, name.find('.'));
    if (base.size() < 4 || base[base.size() - 3] != '~' || !hash_char(base[base.size() - 2]) ||
        !hash_char(base[base.size() - 1])) {
        return false;
    }
    *family = family_of_alias(name);
    *value = digit_value(base[base.size() - 2]) * 36 + digit_value(base[base.size() - 1]);
    return true;
}

}  // namespace

std::string model_upper(std::string text) {
    for (char& c : text) c = upper(c);
    return text;
}

bool valid_83_model(const std::string& name) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    const std::set<std::string> devices = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                           "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    if (devices.count(model_upper(base)) != 0) return false;
    if (dot != std::string::npos && (ext.empty() || ext.size() > 3)) return false;
    for (char c : base + ext) {
        if (!valid_char(upper(c))) return false;
    }
    return true;
}

std::string model_alias_at(const std::string& host, unsigned value) {
    std::string alias = host_fs::alias_for(host, 0);
    alias[hash_at(alias)] = DIGITS[value / 36];
    alias[hash_at(alias) + 1] = DIGITS[value % 36];
    return alias;
}

unsigned model_first_value(const std::string& host, unsigned family_values) {
    const std::string alias = host_fs::alias_for(host, 0);
    return (digit_value(alias[hash_at(alias)]) * 36 + digit_value(alias[hash_at(alias) + 1])) % family_values;
}

bool digits_after_tilde(const std::string& dos_name) {
    const std::string base = dos_name.substr(0, dos_name.find('.'));
    const size_t tilde = base.rfind('~');
    return tilde != std::string::npos && tilde + 1 < base.size() &&
           base.find_first_not_of("0123456789", tilde + 1) == std::string::npos;
}

std::map<std::string, std::string> model_names(const names_model_folder& folder) {
    const unsigned values = folder.family_values;
    std::map<std::string, std::string> names;

    // Natural names: the host name that sorts first keeps one; every other
    // entry claims an alias.
    std::set<std::string> naturals;
    std::vector<std::string> claimants;
    for (const std::string& host : folder.hosts) {
        if (valid_83_model(host) && naturals.insert(model_upper(host)).second) {
            names[host] = model_upper(host);
        } else {
            claimants.push_back(host);
        }
    }

    // Family aliases: in host-name order, the first free value from the
    // claimant's own on; natural names hold theirs, and on a volume with
    // short names so do the values of only digits.
    std::map<std::string, std::set<unsigned>> taken;
    for (const std::string& natural : naturals) {
        std::string family;
        unsigned value;
        if (spells_alias(natural, &family, &value) && value < values) taken[family].insert(value);
    }
    std::map<std::string, std::string> alias_of;
    std::vector<std::string> waiting;  // no family alias left, in host-name order
    for (const std::string& host : claimants) {
        const std::string family = family_of_alias(host_fs::alias_for(host, 0));
        std::set<unsigned>& held = taken[family];
        if (folder.short_names) {
            for (unsigned value = 0; value < values; ++value) {
                if (value / 36 < 10 && value % 36 < 10) held.insert(value);
            }
        }
        if (held.size() >= values) {
            waiting.push_back(host);
            continue;
        }
        unsigned value = model_first_value(host, values);
        while (held.count(value)) value = (value + 1) % values;
        held.insert(value);
        alias_of[host] = model_alias_at(host, value);
    }

    // Wide aliases, attempt by attempt: at each, the claimants still
    // waiting try theirs in host-name order; one a natural name spells, or
    // one taken already, is lost.
    std::set<std::string> wide_taken;
    for (unsigned attempt = 0; attempt < WIDE_ATTEMPTS_TRIED && !waiting.empty(); ++attempt) {
        std::vector<std::string> still;
        for (const std::string& host : waiting) {
            const std::string wide = host_fs::wide_alias_for(host, attempt);
            if (naturals.count(wide) || (folder.short_names && digits_after_tilde(wide)) ||
                !wide_taken.insert(wide).second) {
                still.push_back(host);
            } else {
                alias_of[host] = wide;
            }
        }
        waiting = still;
    }

    for (const std::string& host : claimants) {
        const auto alias = alias_of.find(host);
        if (alias != alias_of.end()) names[host] = alias->second;
    }
    // Every entry is listed under the volume's short name, where it has a
    // usable one that no natural name is (its own natural name, which it
    // leaves, still counts as one).
    for (const std::string& host : folder.hosts) {
        const auto short_name = folder.shorts.find(host);
        if (!folder.short_names || short_name == folder.shorts.end()) continue;
        const std::string text = model_upper(short_name->second);
        if (valid_83_model(text) && digits_after_tilde(text) && !naturals.count(text)) names[host] = text;
    }
    return names;
}

}  // namespace model
