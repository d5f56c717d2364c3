// Wild-card matching as DOS does it: both sides in their fixed 8+3 form,
// compared position by position, so `?` also matches the blank padding at
// the end of a field.
#include "naming/matching.h"

#include "naming/aliases_internal.h"
#include "naming/code_page.h"
#include "naming/matching_internal.h"
#include "naming/names_internal.h"

namespace host_fs {
namespace {

constexpr size_t BASE_WIDTH = 8;
constexpr size_t EXT_WIDTH = 3;
constexpr char UNKNOWN = '\x01';  // a hash character not yet decided

// A field in its fixed form: upper case, blank-padded to width.
void fcb_field(std::string_view text, char* field, size_t width, bool spread_star) {
    size_t used = 0;
    if (spread_star) {
        used = expand_field(text, field, width);
    } else {
        for (; used < width && used < text.size(); ++used) field[used] = text[used];
    }
    for (size_t i = 0; i < used; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c >= 0x80 && is_lead_byte(c)) {
            // A double-byte character is never cut: one without its second
            // byte is no character.
            if (i + 1 == used) used = i;
            ++i;
            continue;
        }
        field[i] = upper_dos_byte(field[i]);
    }
    for (; used < width; ++used) field[used] = ' ';
}

void split_fields(std::string_view text, fcb_name* out, bool spread_star) {
    size_t dot = text.find('.');
    fcb_field(text.substr(0, dot), out->chars, BASE_WIDTH, spread_star);
    std::string_view ext;
    if (dot != std::string_view::npos) {
        ext = text.substr(dot + 1);
        ext = ext.substr(0, ext.find('.'));
    }
    fcb_field(ext, out->chars + BASE_WIDTH, EXT_WIDTH, spread_star);
}

bool hash_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

bool lead_at(const char* field, size_t at, size_t width) {
    return at + 1 < width && is_lead_byte(static_cast<unsigned char>(field[at]));
}

// One field where characters may take two bytes: "?" matches one
// character, a double-byte one too, so the two sides are walked apart.
bool double_byte_field_matches(const char* pattern, const char* name, size_t width) {
    size_t j = 0;
    for (size_t i = 0; i < width;) {
        const char p = pattern[i];
        const char n = j < width ? name[j] : ' ';
        const size_t name_size = lead_at(name, j, width) ? 2 : 1;
        if (p == '?') {
            ++i;
            j += name_size;
            continue;
        }
        if (n == UNKNOWN) {
            if (!hash_char(p)) return false;
            ++i;
            ++j;
            continue;
        }
        const size_t pattern_size = lead_at(pattern, i, width) ? 2 : 1;
        if (pattern_size != name_size || p != n) return false;
        if (pattern_size == 2 && pattern[i + 1] != name[j + 1]) return false;
        i += pattern_size;
        j += name_size;
    }
    for (; j < width; ++j) {
        if (name[j] != ' ') return false;
    }
    return true;
}

}  // namespace

size_t expand_field(std::string_view field, char* out, size_t width) {
    size_t used = 0;
    for (char c : field) {
        if (used == width) break;
        if (c == '*') {
            while (used < width) out[used++] = '?';
            break;
        }
        out[used++] = c;
    }
    return used;
}

bool name_part_valid(std::string_view part) {
    if (part == "." || part == "..") return true;
    // These end a name where DOS's parser meets them, and a path that goes
    // on past its name's end names nothing.
    if (part.find_first_of(NAME_TERMINATORS) != std::string_view::npos) return false;
    size_t dot = part.find('.');
    return dot == std::string_view::npos || part.find('.', dot + 1) == std::string_view::npos;
}

bool has_wild_cards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool matches_everything(const fcb_name& pattern) {
    for (char c : pattern.chars) {
        if (c != '?') return false;
    }
    return true;
}

bool matches_every_name(const std::string& pattern) {
    fcb_name fcb;
    return pattern_to_fcb(pattern, &fcb) && matches_everything(fcb);
}

bool pattern_to_fcb(const std::string& pattern, fcb_name* out) {
    size_t end = pattern.find_last_not_of(' ');
    if (end == std::string::npos) return false;
    std::string_view name = std::string_view(pattern).substr(0, end + 1);
    // As DOS: after the extension nothing may follow, so "A.B.C" is none.
    if (!name_part_valid(name)) return false;
    split_fields(name, out, true);
    return true;
}

void name_to_fcb(std::string_view name, fcb_name* out) {
    if (name == "." || name == "..") {
        fcb_field(name, out->chars, BASE_WIDTH, false);
        fcb_field("", out->chars + BASE_WIDTH, EXT_WIDTH, false);
        return;
    }
    split_fields(name, out, false);
}

std::string fcb_text(const fcb_name& name) {
    auto field = [&](size_t from, size_t width) {
        std::string_view text(name.chars + from, width);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    std::string text(field(0, BASE_WIDTH));
    const std::string_view ext = field(BASE_WIDTH, EXT_WIDTH);
    if (!ext.empty()) text.append(".").append(ext);
    return text;
}

bool fcb_matches(const fcb_name& pattern, const fcb_name& name) {
    if (code_page_has_double_bytes()) {
        return double_byte_field_matches(pattern.chars, name.chars, BASE_WIDTH) &&
               double_byte_field_matches(pattern.chars + BASE_WIDTH, name.chars + BASE_WIDTH, EXT_WIDTH);
    }
    for (size_t i = 0; i < BASE_WIDTH + EXT_WIDTH; ++i) {
        char p = pattern.chars[i];
        char n = name.chars[i];
        if (p == '?') continue;
        if (n == UNKNOWN) {
            if (!hash_char(p)) return false;
            continue;
        }
        if (p != n) return false;
    }
    return true;
}

bool family_may_match(const fcb_name& pattern, family_key family) {
    if (family == NO_FAMILY) return false;
    std::string unknown_alias = alias_from_family(family, 0);
    size_t tilde = family_prefix_length(family);
    unknown_alias[tilde + 1] = UNKNOWN;
    unknown_alias[tilde + 2] = UNKNOWN;
    fcb_name name;
    name_to_fcb(unknown_alias, &name);
    return fcb_matches(pattern, name);
}

bool wide_may_match(const fcb_name& pattern, family_key family) {
    if (family == NO_FAMILY) return false;
    for (unsigned attempt : {0u, 1u}) {
        char alias[ALIAS_MAX];
        const wide_slot slot = wide_slot_of(family, 0, attempt);
        const size_t length = wide_alias_text(slot, alias);
        const size_t tilde = family_prefix_length(slot.space);
        const size_t digits = slot.level == 2 ? 4 : 6;
        for (size_t i = 0; i < digits; ++i) alias[tilde + 1 + i] = UNKNOWN;
        fcb_name name;
        name_to_fcb(std::string_view(alias, length), &name);
        if (fcb_matches(pattern, name)) return true;
    }
    return false;
}

bool pattern_matches(const std::string& pattern, const std::string& dos_name) {
    fcb_name p;
    fcb_name n;
    if (!pattern_to_fcb(pattern, &p)) return false;
    name_to_fcb(dos_name, &n);
    return fcb_matches(p, n);
}

}  // namespace host_fs
