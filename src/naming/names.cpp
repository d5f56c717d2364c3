// DOS names of host entries: the natural 8.3 name where the host name has
// one, otherwise a stable alias made from the host name alone.
#include "naming/names.h"

#include <cstring>
#include <string_view>

#include "host_fs/for_tests.h"
#include "naming/aliases_internal.h"
#include "naming/code_page.h"
#include "naming/matching_internal.h"
#include "naming/names_internal.h"

namespace host_fs {
namespace {

constexpr char HASH_DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t ALIAS_PREFIX_MAX = 5;
constexpr size_t EXTENSION_MAX = 3;
constexpr size_t BASE_MAX = 8;
constexpr unsigned FAMILY_EXT_SHIFT = 8 * ALIAS_PREFIX_MAX;

// Every entry of a directory is classified, so a character is upper-cased
// and checked by one look-up: its upper-case form when that is valid in a
// DOS name, 0 when it is not.
struct char_table {
    char valid_upper[256] = {};
    constexpr char_table() {
        for (int c = 'A'; c <= 'Z'; ++c) {
            valid_upper[c] = static_cast<char>(c);
            valid_upper[c - 'A' + 'a'] = static_cast<char>(c);
        }
        for (int c = '0'; c <= '9'; ++c) valid_upper[c] = static_cast<char>(c);
        for (const char* p = "!#$%&'()-@^_{}~`"; *p != 0; ++p) valid_upper[static_cast<unsigned char>(*p)] = *p;
    }
};
constexpr char_table CHARS;

// A byte beyond ASCII stands in a name only as a character of the code
// page: the naming text holds no other (see name_in_code_page).
char valid_upper(char c) {
    if (static_cast<unsigned char>(c) >= 0x80) return code_page_active() ? c : 0;
    return CHARS.valid_upper[static_cast<unsigned char>(c)];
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

// The first `limit` valid characters of text, upper-cased, packed from
// byte `shift / 8` of the key on; their count is returned.
// A double-byte character is taken whole or not at all.
size_t pack_valid_part(std::string_view text, size_t limit, unsigned shift, family_key* key) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (n == limit) break;
        const char c = text[i];
        if (dos_char_size(text, i) == 2) {
            if (n + 2 > limit) break;
            *key |= static_cast<family_key>(static_cast<unsigned char>(c)) << (shift + 8 * n);
            *key |= static_cast<family_key>(static_cast<unsigned char>(text[++i])) << (shift + 8 * (n + 1));
            n += 2;
            continue;
        }
        const char u = valid_upper(c);
        if (u == 0) continue;
        *key |= static_cast<family_key>(static_cast<unsigned char>(u)) << (shift + 8 * n);
        ++n;
    }
    return n;
}

// Packs a prefix and an extension that are already valid and short enough.
family_key pack_family(std::string_view prefix, std::string_view ext) {
    family_key key = NO_FAMILY;
    pack_valid_part(prefix, ALIAS_PREFIX_MAX, 0, &key);
    pack_valid_part(ext, EXTENSION_MAX, FAMILY_EXT_SHIFT, &key);
    return key;
}

}  // namespace

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_text(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (dos_char_size(out, i) == 2) {
            ++i;  // a double-byte character has no case
            continue;
        }
        out[i] = upper_dos_byte(out[i]);
    }
    return out;
}

std::string lower_text(std::string_view text) { return host_name_for_new(text); }

std::string label_text(const std::string& text) {
    std::string out = text;
    name_in_code_page(text, &out);
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (dos_char_size(out, i) == 2) {
            ++i;
            continue;
        }
        const char u = valid_upper(c);
        if (u != 0) {
            c = u;
        } else if (c != ' ') {
            c = '_';
        }
    }
    return out;
}

namespace {

// DOS's device names: in every directory, with any extension, they mean the
// device, so no file may carry one.
constexpr std::string_view DEVICE_NAMES[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                             "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

bool is_device_base(const char* upper, size_t size) {
    const std::string_view base(upper, size);
    for (std::string_view device : DEVICE_NAMES) {
        if (base == device) return true;
    }
    return false;
}

// The natural name of a host name, when it has one: checked and upper-cased
// in one go, then packed, as every entry of a directory needs it.
void take_natural_name(std::string_view host_name, name_info* info) {
    info->natural_size = 0;
    info->natural_packed = natural_key();
    if (host_name.empty() || host_name.size() > BASE_MAX + 1 + EXTENSION_MAX) return;
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < host_name.size(); ++i) {
        const char c = host_name[i];
        if (dos_char_size(host_name, i) == 2) {
            info->natural[i] = c;
            info->natural[i + 1] = host_name[i + 1];
            ++i;
            continue;
        }
        if (c == '.' && dot == std::string_view::npos) {
            dot = i;
            info->natural[i] = c;
            continue;
        }
        const char u = valid_upper(c);
        if (u == 0) return;
        info->natural[i] = u;
    }
    const size_t base_size = dot == std::string_view::npos ? host_name.size() : dot;
    const size_t ext_size = dot == std::string_view::npos ? 0 : host_name.size() - dot - 1;
    if (base_size < 1 || base_size > BASE_MAX) return;
    if (dot != std::string_view::npos && (ext_size < 1 || ext_size > EXTENSION_MAX)) return;
    if (is_device_base(info->natural, base_size)) return;
    info->natural_size = static_cast<uint8_t>(host_name.size());
    for (size_t i = 0; i < base_size; ++i) {
        info->natural_packed.base |= static_cast<uint64_t>(static_cast<unsigned char>(info->natural[i])) << (8 * i);
    }
    for (size_t i = 0; i < ext_size; ++i) {
        info->natural_packed.ext |= static_cast<uint32_t>(static_cast<unsigned char>(info->natural[dot + 1 + i]))
                                    << (8 * i);
    }
}

}  // namespace

bool is_device_name(std::string_view name) {
    const std::string_view base = name.substr(0, name.find('.'));
    if (base.size() > BASE_MAX) return false;
    char upper[BASE_MAX];
    for (size_t i = 0; i < base.size(); ++i) upper[i] = upper_ascii(base[i]);
    return is_device_base(upper, base.size());
}

bool valid_83(std::string_view name) {
    name_info info;
    take_natural_name(name, &info);
    return info.natural_size != 0;
}

std::string natural_name(std::string_view host_name) {
    // Beyond ASCII, as classify_name reads it: spelt in the code page.
    std::string spelt;
    if (code_page_active() && name_in_code_page(host_name, &spelt)) host_name = spelt;
    name_info info;
    take_natural_name(host_name, &info);
    return std::string(info.natural_name());
}

size_t family_prefix_length(family_key family) {
    size_t n = 0;
    while (n < ALIAS_PREFIX_MAX && ((family >> (8 * n)) & 0xFF) != 0) ++n;
    return n;
}

namespace {

// The prefix of a family and its "~", written from out[0]; their length.
size_t put_prefix(family_key family, char* out) {
    const size_t prefix = family_prefix_length(family);
    for (size_t i = 0; i < prefix; ++i) out[i] = static_cast<char>((family >> (8 * i)) & 0xFF);
    out[prefix] = '~';
    return prefix + 1;
}

// The family's extension with its dot, if it has one, written from
// out[n]; the length of the whole text.
size_t put_extension(family_key family, char* out, size_t n) {
    for (size_t i = 0; i < EXTENSION_MAX; ++i) {
        const char c = static_cast<char>((family >> (FAMILY_EXT_SHIFT + 8 * i)) & 0xFF);
        if (c == 0) break;
        if (i == 0) out[n++] = '.';
        out[n++] = c;
    }
    return n;
}

}  // namespace

size_t alias_text(family_key family, unsigned slot, char* out) {
    size_t n = put_prefix(family, out);
    out[n++] = HASH_DIGITS[(slot / 36) % 36];
    out[n++] = HASH_DIGITS[slot % 36];
    return put_extension(family, out, n);
}

std::string alias_from_family(family_key family, unsigned slot) {
    char alias[ALIAS_MAX];
    return std::string(alias, alias_text(family, slot, alias));
}

unsigned first_slot_of(std::string_view host_name) { return fnv1a(host_name) % HASH_VALUES; }

namespace {

constexpr size_t LEVEL2_PREFIX = 3;
constexpr size_t LEVEL2_DIGITS = 4;
constexpr size_t LEVEL3_DIGITS = 6;

// The family with its prefix cut to `keep` characters.
family_key cut_prefix(family_key family, size_t keep) {
    const family_key prefix_bytes = (family_key{1} << (8 * ALIAS_PREFIX_MAX)) - 1;
    const family_key kept = (family_key{1} << (8 * keep)) - 1;
    return family & ~(prefix_bytes & ~kept);
}

// Only a base of six to eight characters with its "~" second or fifth from
// last can spell a wide alias: checked at those places alone, as every
// natural name is.
bool may_spell_wide_alias(std::string_view nat) {
    if (nat.size() < 6) return false;
    const size_t base_len = nat.size() > 8 && nat[nat.size() - 4] == '.'   ? nat.size() - 4
                            : nat.size() > 7 && nat[nat.size() - 3] == '.' ? nat.size() - 3
                            : nat.size() > 6 && nat[nat.size() - 2] == '.' ? nat.size() - 2
                                                                           : nat.size();
    if (base_len < 6 || base_len > 8) return false;
    return nat[1] == '~' || nat[base_len - 5] == '~';
}

// A natural name of the form P~DDDD.E (P of one to three characters) or
// P~DDDDDD.E (P of one) spells a wide alias.
wide_slot natural_wide_slot(std::string_view nat) {
    const size_t dot = nat.find('.');
    const size_t base_len = dot == std::string_view::npos ? nat.size() : dot;
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : nat.substr(dot + 1);
    auto digits_value = [&](size_t from, size_t count, uint64_t* value) {
        *value = 0;
        for (size_t i = from; i < from + count; ++i) {
            const int d = hash_digit_value(nat[i]);
            if (d < 0) return false;
            *value = *value * 36 + static_cast<uint64_t>(d);
        }
        return true;
    };
    wide_slot slot;
    uint64_t value = 0;
    if (base_len == 1 + 1 + LEVEL3_DIGITS && nat[1] == '~' && digits_value(2, LEVEL3_DIGITS, &value)) {
        slot.space = pack_family(nat.substr(0, 1), ext);
        slot.level = 3;
        slot.value = static_cast<uint32_t>(value);
        return slot;
    }
    if (base_len >= 1 + 1 + LEVEL2_DIGITS && base_len <= LEVEL2_PREFIX + 1 + LEVEL2_DIGITS) {
        const size_t tilde = base_len - 1 - LEVEL2_DIGITS;
        if (nat[tilde] == '~' && digits_value(tilde + 1, LEVEL2_DIGITS, &value)) {
            slot.space = pack_family(nat.substr(0, tilde), ext);
            slot.level = 2;
            slot.value = static_cast<uint32_t>(value);
        }
    }
    return slot;
}

// The value alone of a wide slot (the part that differs between claimants).
uint32_t wide_value(uint64_t hash, unsigned attempt) {
    uint32_t values[WIDE_ATTEMPTS_MAX];
    wide_values(hash, attempt + 1, values);
    return values[attempt];
}

}  // namespace

wide_slot wide_slot_of(family_key family, uint64_t hash, unsigned attempt) {
    wide_slot slot;
    slot.space = cut_prefix(family, attempt == 0 ? LEVEL2_PREFIX : 1);
    slot.level = attempt == 0 ? 2 : 3;
    slot.value = wide_value(hash, attempt);
    return slot;
}

size_t wide_alias_text(const wide_slot& slot, char* out) {
    size_t n = put_prefix(slot.space, out);
    const size_t digits = slot.level == 2 ? LEVEL2_DIGITS : LEVEL3_DIGITS;
    uint32_t value = slot.value;
    for (size_t i = digits; i > 0; --i) {
        out[n + i - 1] = HASH_DIGITS[value % 36];
        value /= 36;
    }
    return put_extension(slot.space, out, n + digits);
}

bool wide_alias_matches(const fcb_name& pattern, family_key family, uint64_t hash, unsigned attempt) {
    char alias[ALIAS_MAX];
    const size_t length = wide_alias_text(wide_slot_of(family, hash, attempt), alias);
    fcb_name name;
    name_to_fcb(std::string_view(alias, length), &name);
    return fcb_matches(pattern, name);
}

void classify_name(std::string_view host_name, name_info* info) {
    // Beyond ASCII a name is made from its spelling in the code page.
    std::string spelt;
    if (code_page_active() && name_in_code_page(host_name, &spelt)) host_name = spelt;
    take_natural_name(host_name, info);

    // The base is what lies between the leading dots and the last dot.
    const char* const text = host_name.data();
    const size_t size = host_name.size();
    size_t start = 0;
    while (start < size && text[start] == '.') ++start;
    size_t last_dot = size;
    for (size_t i = size; i > start; --i) {
        if (text[i - 1] == '.') {
            last_dot = i - 1;
            break;
        }
    }
    std::string_view base(text + start, last_dot - start);
    std::string_view ext = last_dot == size ? std::string_view()
                                            : std::string_view(text + last_dot + 1, size - last_dot - 1);
    family_key family = NO_FAMILY;
    if (pack_valid_part(base, ALIAS_PREFIX_MAX, 0, &family) == 0) family = 'X';
    pack_valid_part(ext, EXTENSION_MAX, FAMILY_EXT_SHIFT, &family);
    info->family = family;

    // A natural name of the form P~HH.E occupies hash value HH of family P.E.
    info->natural_family = NO_FAMILY;
    info->natural_slot = 0;
    info->natural_wide = wide_slot();
    std::string_view nat = info->natural_name();
    if (may_spell_wide_alias(nat)) info->natural_wide = natural_wide_slot(nat);
    if (!nat.empty()) {
        size_t dot = nat.find('.');
        size_t base_len = dot == std::string_view::npos ? nat.size() : dot;
        if (base_len >= 4 && nat[base_len - 3] == '~') {
            int high = hash_digit_value(nat[base_len - 2]);
            int low = hash_digit_value(nat[base_len - 1]);
            if (high >= 0 && low >= 0) {
                info->natural_family = pack_family(nat.substr(0, base_len - 3), dot == std::string_view::npos
                                                                                    ? std::string_view()
                                                                                    : nat.substr(dot + 1));
                info->natural_slot = static_cast<unsigned>(high * 36 + low);
            }
        }
    }
}

std::string wide_alias_for(const std::string& host_name, unsigned attempt) {
    name_info info;
    classify_name(host_name, &info);
    char alias[ALIAS_MAX];
    return std::string(alias, wide_alias_text(wide_slot_of(info.family, wide_hash(host_name), attempt), alias));
}

std::string alias_for(const std::string& host_name, unsigned step) {
    name_info info;
    classify_name(host_name, &info);
    return alias_from_family(info.family, (first_slot_of(host_name) + step) % HASH_VALUES);
}

}  // namespace host_fs
