// The DOS code page: the tables of the one chosen at start, laid out for
// look-ups in place, so that naming every entry of a directory and every
// byte written to the console costs a look-up, never a conversion.
#include "naming/code_page.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "naming/code_page_tables.h"

namespace host_fs {
namespace {

constexpr char32_t NONE = 0;
constexpr unsigned char QUESTION = '?';
constexpr char32_t REPLACEMENT = 0xFFFD;  // no wild card, and no code page has it

struct code_page_tables {
    const code_page_table* page = nullptr;  // null with no code page chosen
    bool double_bytes = false;
    char32_t single[256] = {};  // the character of each single byte, NONE for none
    bool lead[256] = {};
    // Each single byte's upper case, folded when a byte beyond ASCII is
    // first asked for: most folders have none, and folding reads the
    // Unicode case tables.
    bool upper_folded = false;
    char upper[256] = {};
};
code_page_tables tables;

// Unicode case and classes from the C library's UTF-8 locale, whatever
// locale the process runs in.
locale_t unicode_locale() {
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}
char32_t upper_of(char32_t c) {
    const locale_t loc = unicode_locale();
    return loc == nullptr ? c : static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
}
char32_t lower_of(char32_t c) {
    const locale_t loc = unicode_locale();
    return loc == nullptr ? c : static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
}
// Whether a character shows as a glyph: no control (C0, DEL, C1), no blank.
bool shows(char32_t c) {
    if (c < 0x21 || (c >= 0x7F && c <= 0xA0)) return false;
    const locale_t loc = unicode_locale();
    if (loc == nullptr) return true;
    return iswprint_l(static_cast<wint_t>(c), loc) != 0 && iswspace_l(static_cast<wint_t>(c), loc) == 0;
}

void put_unsigned(char* out, size_t* n, unsigned char b) { out[(*n)++] = static_cast<char>(b); }
size_t utf8_bytes(char32_t c, char* out) {
    size_t n = 0;
    if (c < 0x80) {
        put_unsigned(out, &n, static_cast<unsigned char>(c));
    } else if (c < 0x800) {
        put_unsigned(out, &n, static_cast<unsigned char>(0xC0 | (c >> 6)));
        put_unsigned(out, &n, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        put_unsigned(out, &n, static_cast<unsigned char>(0xE0 | (c >> 12)));
        put_unsigned(out, &n, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
        put_unsigned(out, &n, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    } else {
        put_unsigned(out, &n, static_cast<unsigned char>(0xF0 | (c >> 18)));
        put_unsigned(out, &n, static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)));
        put_unsigned(out, &n, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
        put_unsigned(out, &n, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    }
    return n;
}

// The character of a lead byte and its second byte, NONE for none.
char32_t pair_character(unsigned char lead, unsigned char trail) {
    if (tables.page == nullptr || lead < 0x80 || trail < FIRST_TRAIL) return NONE;
    const uint8_t row = tables.page->rows[lead - 0x80];
    if (row == NO_ROW) return NONE;
    return tables.page->pairs[row * ROW_SIZE + (trail - FIRST_TRAIL)];
}

// The bytes a character beyond ASCII is spelt with, 0 for none.
uint16_t spelling_of(char32_t code) {
    const code_page_table& page = *tables.page;
    const code_page_spelling* end = page.spellings + page.spelling_count;
    const code_page_spelling* it = std::lower_bound(page.spellings, end, code,
                                                    [](const code_page_spelling& s, char32_t c) { return s.code < c; });
    return it == end || it->code != code ? 0 : it->bytes;
}

void lay_out(const code_page_table* page, code_page_tables* t) {
    t->page = page;
    for (unsigned b = 0; b < 0x80; ++b) t->single[b] = b;
    for (unsigned b = 0x80; b < 0x100; ++b) {
        t->single[b] = page->high[b - 0x80];
        t->lead[b] = page->rows[b - 0x80] != NO_ROW;
        t->double_bytes = t->double_bytes || t->lead[b];
    }
}

// Each single byte's upper case, as the code page spells it.
void fold_upper(code_page_tables* t) {
    t->upper_folded = true;
    for (unsigned b = 0; b < 0x100; ++b) {
        t->upper[b] = static_cast<char>(b);
        if (b >= 'a' && b <= 'z') t->upper[b] = static_cast<char>(b - 'a' + 'A');
        if (b < 0x80 || t->lead[b] || t->single[b] == NONE) continue;
        const uint16_t bytes = spelling_of(upper_of(t->single[b]));
        if (bytes != 0 && bytes < 0x100) t->upper[b] = static_cast<char>(bytes);
    }
}

// "850", "cp850", "CP850": the code page built in under that number.
const code_page_table* built_in_code_page(std::string_view name) {
    if (name.size() > 2 && (name[0] == 'c' || name[0] == 'C') && (name[1] == 'p' || name[1] == 'P')) {
        name.remove_prefix(2);
    }
    if (name.empty() || name.size() > 5) return nullptr;
    for (char c : name) {
        if (c < '0' || c > '9') return nullptr;
    }
    for (size_t i = 0; i < CODE_PAGE_TABLE_COUNT; ++i) {
        if (name == CODE_PAGE_TABLES[i].number) return &CODE_PAGE_TABLES[i];
    }
    return nullptr;
}

// A second byte that a path or a command line would read as ASCII of its
// own (a separator, a pipe, a lower-case letter that folding would change)
// keeps its character out of names.
bool safe_trail(unsigned char trail) {
    if (trail >= 0x80 || (trail >= 'A' && trail <= 'Z')) return true;
    return std::strchr("@^_`{}~", trail) != nullptr && trail != 0;
}

}  // namespace

bool use_code_page(std::string_view name) {
    if (name == "ascii" || name == "ASCII") {
        tables = code_page_tables();
        code_page_chosen = false;
        return true;
    }
    const code_page_table* page = built_in_code_page(name);
    if (page == nullptr) return false;
    tables = code_page_tables();
    lay_out(page, &tables);
    // The case tables are opened now, while descriptors are to spare.
    unicode_locale();
    code_page_chosen = true;
    return true;
}

bool code_page_from_environment(std::string* refusal) {
    const char* given = std::getenv("TOVA_CODEPAGE");
    const std::string_view name = given == nullptr ? std::string_view("850") : std::string_view(given);
    if (use_code_page(name)) return true;
    *refusal = "TOVA_CODEPAGE names no code page: " + std::string(name);
    return false;
}

bool code_page_chosen = false;

bool code_page_has_double_bytes() { return tables.double_bytes; }

bool is_lead_byte(unsigned char byte) { return tables.lead[byte]; }

char upper_dos_byte(char byte) {
    const unsigned char b = static_cast<unsigned char>(byte);
    if (!code_page_chosen || b < 0x80) return (b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : byte;
    if (!tables.upper_folded) fold_upper(&tables);
    return tables.upper[b];
}

size_t name_char_bytes(char32_t code, bool upper, char* out) {
    if (upper) code = upper_of(code);
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (!code_page_chosen || !shows(code)) return 0;
    const uint16_t bytes = spelling_of(code);
    if (bytes == 0) return 0;
    if (bytes < 0x100) {
        out[0] = static_cast<char>(bytes);
        return 1;
    }
    const unsigned char trail = static_cast<unsigned char>(bytes & 0xFF);
    if (!safe_trail(trail)) return 0;
    out[0] = static_cast<char>(bytes >> 8);
    out[1] = static_cast<char>(trail);
    return 2;
}

char32_t next_utf8(std::string_view text, size_t* at) {
    const unsigned char b = static_cast<unsigned char>(text[*at]);
    ++*at;
    if (b < 0x80) return b;
    size_t more = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
        more = 1, code = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        more = 2, code = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        more = 3, code = b & 0x07, least = 0x10000;
    } else {
        return NOT_UTF8;
    }
    if (*at + more > text.size()) return NOT_UTF8;
    for (size_t i = 0; i < more; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[*at + i]);
        if ((c & 0xC0) != 0x80) return NOT_UTF8;
        code = code << 6 | (c & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return NOT_UTF8;
    *at += more;
    return code;
}

void append_utf8(char32_t code, std::string* out) {
    char bytes[4];
    out->append(bytes, utf8_bytes(code, bytes));
}

namespace {

// The character a DOS character spells, NONE for none.
char32_t dos_character(std::string_view dos, size_t at, size_t size) {
    const unsigned char b = static_cast<unsigned char>(dos[at]);
    if (size == 2) return pair_character(b, static_cast<unsigned char>(dos[at + 1]));
    return tables.single[b];
}

}  // namespace

std::string utf8_from_dos(std::string_view dos) {
    if (!code_page_chosen) return std::string(dos);
    std::string out;
    out.reserve(dos.size());
    for (size_t i = 0; i < dos.size();) {
        const unsigned char b = static_cast<unsigned char>(dos[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const size_t size = dos_char_size(dos, i);
        const char32_t code = dos_character(dos, i, size);
        if (code == NONE || (code >= 0x80 && code < 0xA0)) {
            append_utf8(REPLACEMENT, &out);
        } else {
            append_utf8(code, &out);
        }
        i += size;
    }
    return out;
}

bool dos_from_utf8(std::string_view utf8, std::string* out) {
    if (!code_page_chosen) {
        out->append(utf8);
        return true;
    }
    bool all = true;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t code = next_utf8(utf8, &i);
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
            continue;
        }
        const uint16_t bytes = code == NOT_UTF8 ? 0 : spelling_of(code);
        if (bytes == 0) {
            all = false;
            continue;
        }
        if (bytes >= 0x100) out->push_back(static_cast<char>(bytes >> 8));
        out->push_back(static_cast<char>(bytes & 0xFF));
    }
    return all;
}

std::string host_name_for_new(std::string_view dos_name) {
    std::string out;
    out.reserve(dos_name.size());
    for (size_t i = 0; i < dos_name.size();) {
        const unsigned char b = static_cast<unsigned char>(dos_name[i]);
        if (b < 0x80 || !code_page_chosen) {
            out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b));
            ++i;
            continue;
        }
        const size_t size = dos_char_size(dos_name, i);
        const char32_t code = dos_character(dos_name, i, size);
        if (code == NONE) {
            out.append(dos_name.substr(i, size));
        } else {
            append_utf8(lower_of(code), &out);
        }
        i += size;
    }
    return out;
}

bool name_in_code_page(std::string_view host_name, std::string* out) {
    if (!code_page_chosen) return false;
    size_t i = 0;
    while (i < host_name.size() && static_cast<unsigned char>(host_name[i]) < 0x80) ++i;
    if (i == host_name.size()) return false;
    out->assign(host_name.substr(0, i));
    while (i < host_name.size()) {
        const char32_t code = next_utf8(host_name, &i);
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
            continue;
        }
        char bytes[2];
        const size_t size = code == NOT_UTF8 ? 0 : name_char_bytes(code, true, bytes);
        if (size == 0) {
            out->push_back(NO_NAME_BYTE);
        } else {
            out->append(bytes, size);
        }
    }
    return true;
}

namespace {

// A character of the code page that takes dos_bytes columns on DOS's
// screen, written for a terminal so that it takes as many there: a
// double-byte character the terminal shows one column wide owes a blank,
// paid at the next blank, control or end of the text; one that would take more columns
// than it has, or none, shows as "?" in each.
size_t glyph_in_columns(char32_t code, size_t dos_bytes, char* out, size_t* owed, int (*columns)(char32_t)) {
    const int width = columns != nullptr ? columns(code) : static_cast<int>(dos_bytes);
    char bytes[4];
    const size_t length = utf8_bytes(code, bytes);
    if (width < 1 || static_cast<size_t>(width) > dos_bytes) {
        for (size_t i = 0; i < dos_bytes; ++i) out[i] = static_cast<char>(QUESTION);
        return dos_bytes;
    }
    std::memcpy(out, bytes, length);
    *owed += dos_bytes - static_cast<size_t>(width);
    return length;
}

}  // namespace

size_t console_decoder::decode(const char* in, size_t size, char* out) {
    size_t n = 0;
    const auto pay = [&]() {
        for (; owed > 0; --owed) out[n++] = ' ';
    };
    for (size_t i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        if (waiting != 0) {
            const unsigned char lead = waiting;
            waiting = 0;
            if (b >= 0x40) {
                const char32_t code = pair_character(lead, b);
                if (code != NONE && shows(code)) {
                    n += glyph_in_columns(code, 2, out + n, &owed, columns);
                } else {
                    out[n++] = QUESTION;
                    out[n++] = QUESTION;
                }
                continue;
            }
            // No second byte: the lead stands alone, and what follows is
            // read for itself, so that no escape sequence is swallowed.
            out[n++] = QUESTION;
        }
        if (b <= 0x20 || b == 0x7F) {
            // A control or a sequence moves the cursor as DOS counts columns:
            // the columns owed come first; so they do at a blank, which
            // keeps the extensions of a column of names in line.
            pay();
            out[n++] = static_cast<char>(b);
        } else if (b < 0x80) {
            out[n++] = static_cast<char>(b);
        } else if (tables.lead[b]) {
            waiting = b;
        } else if (tables.single[b] != NONE && shows(tables.single[b])) {
            n += glyph_in_columns(tables.single[b], 1, out + n, &owed, columns);
        } else {
            out[n++] = QUESTION;
        }
    }
    pay();
    return n;
}

}  // namespace host_fs
