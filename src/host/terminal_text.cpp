#include "host/terminal_text.h"

#include <locale.h>
#include <wchar.h>

namespace host {
namespace {

constexpr char32_t NOT_A_CHARACTER = 0xFFFFFFFF;

// The character that starts at text[*at], moving past it; NOT_A_CHARACTER,
// past one byte, when no well-formed UTF-8 sequence starts there (overlong
// forms, surrogates and values above U+10FFFF included).
char32_t decode_one(std::string_view text, size_t* at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(*at);
    size_t length;
    char32_t value;
    char32_t lowest;
    if (lead < 0x80) {
        ++*at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        ++*at;
        return NOT_A_CHARACTER;
    }
    if (text.size() - *at < length) {
        ++*at;
        return NOT_A_CHARACTER;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(*at + i);
        if ((next & 0xC0) != 0x80) {
            ++*at;
            return NOT_A_CHARACTER;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++*at;
        return NOT_A_CHARACTER;
    }
    *at += length;
    return value;
}

// Widths as a UTF-8 terminal counts them, whatever the program's own locale.
locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// The invisible marks that turn the text around or hide a character
// (bidirectional controls, zero-width joiners and spaces, the byte order
// mark): shown, a name could look like another.
bool is_invisible_format(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// Columns the character takes; -1 for one that is not shown as it is.
int width_of(char32_t c) {
    if (c < 0x20 || c == 0x7F) return -1;
    if (c < 0x7F) return 1;
    if (is_invisible_format(c)) return -1;
    const locale_t locale = utf8_locale();
    if (locale == static_cast<locale_t>(nullptr)) return -1;
    const locale_t before = uselocale(locale);
    const int width = wcwidth(static_cast<wchar_t>(c));
    uselocale(before);
    return width;
}

}  // namespace

void terminal_text_start() { utf8_locale(); }

int character_columns(char32_t c) { return width_of(c); }

size_t terminal_width(std::string_view shown) {
    size_t columns = 0;
    for (size_t at = 0; at < shown.size();) {
        const char32_t c = decode_one(shown, &at);
        const int width = c == NOT_A_CHARACTER ? -1 : width_of(c);
        columns += width < 0 ? 1 : static_cast<size_t>(width);
    }
    return columns;
}

std::string terminal_text(std::string_view bytes, size_t columns, size_t max_bytes) {
    std::string out;
    size_t used = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t start = at;
        const char32_t c = decode_one(bytes, &at);
        const int width = c == NOT_A_CHARACTER ? -1 : width_of(c);
        std::string_view piece = width < 0 ? std::string_view("?") : bytes.substr(start, at - start);
        const size_t piece_columns = width < 0 ? 1 : static_cast<size_t>(width);
        if (used + piece_columns > columns || out.size() + piece.size() > max_bytes) break;
        out += piece;
        used += piece_columns;
    }
    return out;
}

}  // namespace host
