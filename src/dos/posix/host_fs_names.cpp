// DOS names of host entries: the natural 8.3 name where the host name has
// one, otherwise a stable alias made from the host name alone.
#include <cstring>
#include <string_view>

#include "dos/posix/host_fs.h"
#include "dos/posix/host_fs_internal.h"

namespace host_fs {
namespace {

constexpr char HASH_DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t ALIAS_PREFIX_MAX = 5;
constexpr size_t EXTENSION_MAX = 3;
constexpr size_t BASE_MAX = 8;

bool valid_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'()-@^_{}~`", c) != nullptr;
}

// Fixed for all time: a DOS name must not change between runs or builds.
uint32_t fnv1a(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

int hash_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// The first `limit` valid characters of text, upper-cased.
std::string valid_part(std::string_view text, size_t limit) {
    std::string out;
    for (char c : text) {
        if (out.size() == limit) break;
        char u = upper_ascii(c);
        if (valid_char(u)) out += u;
    }
    return out;
}

}  // namespace

char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_text(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = upper_ascii(c);
    return out;
}

std::string lower_text(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool valid_83(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > BASE_MAX) return false;
    if (dot != std::string::npos && (ext.empty() || ext.size() > EXTENSION_MAX)) return false;
    for (char c : base) {
        if (!valid_char(upper_ascii(c))) return false;
    }
    for (char c : ext) {
        if (!valid_char(upper_ascii(c))) return false;
    }
    return true;
}

std::string alias_from_family(const std::string& family, unsigned slot) {
    size_t dot = family.find('.');
    std::string alias = family.substr(0, dot);
    alias += '~';
    alias += HASH_DIGITS[(slot / 36) % 36];
    alias += HASH_DIGITS[slot % 36];
    if (dot + 1 < family.size()) {
        alias += '.';
        alias += family.substr(dot + 1);
    }
    return alias;
}

void classify_name(const std::string& host_name, name_info* info) {
    info->natural = valid_83(host_name) ? upper_text(host_name) : std::string();

    std::string_view rest = host_name;
    size_t start = rest.find_first_not_of('.');
    rest.remove_prefix(start == std::string_view::npos ? rest.size() : start);
    size_t last_dot = rest.rfind('.');
    std::string_view base = rest.substr(0, last_dot);
    std::string_view ext = last_dot == std::string_view::npos ? std::string_view() : rest.substr(last_dot + 1);
    info->family = valid_part(base, ALIAS_PREFIX_MAX);
    if (info->family.empty()) info->family = "X";
    info->family += '.';
    info->family += valid_part(ext, EXTENSION_MAX);
    info->first_slot = fnv1a(host_name) % HASH_VALUES;

    // A natural name of the form P~HH.E occupies hash value HH of family P.E.
    info->natural_family.clear();
    info->natural_slot = 0;
    const std::string& nat = info->natural;
    if (!nat.empty()) {
        size_t dot = nat.find('.');
        size_t base_len = dot == std::string::npos ? nat.size() : dot;
        if (base_len >= 4 && nat[base_len - 3] == '~') {
            int high = hash_digit_value(nat[base_len - 2]);
            int low = hash_digit_value(nat[base_len - 1]);
            if (high >= 0 && low >= 0) {
                info->natural_family = nat.substr(0, base_len - 3) + "." +
                                       (dot == std::string::npos ? std::string() : nat.substr(dot + 1));
                info->natural_slot = static_cast<unsigned>(high * 36 + low);
            }
        }
    }
}

std::string alias_for(const std::string& host_name, unsigned step) {
    name_info info;
    classify_name(host_name, &info);
    return alias_from_family(info.family, (info.first_slot + step) % HASH_VALUES);
}

}  // namespace host_fs
