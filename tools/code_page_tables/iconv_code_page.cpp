// Reading a code page through iconv, a byte (and a pair of bytes) at a
// time: a byte that converts alone is a character, one that asks for more
// starts a double-byte character, and its pairs are tried from 0x40 on.
#include "iconv_code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace code_page_tables {
namespace {

enum class decoded { CHARACTER, INCOMPLETE, NONE };

// One conversion of a few bytes into one character.
decoded decode_bytes(iconv_t cd, const unsigned char* bytes, size_t size, char32_t* code) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in_bytes[2];
    std::memcpy(in_bytes, bytes, size);
    char* in = in_bytes;
    size_t in_left = size;
    uint32_t out_word[2] = {};
    char* out = reinterpret_cast<char*>(out_word);
    size_t out_left = sizeof out_word;
    const size_t r = iconv(cd, &in, &in_left, &out, &out_left);
    if (r == static_cast<size_t>(-1)) return errno == EINVAL ? decoded::INCOMPLETE : decoded::NONE;
    if (in_left != 0 || out_left != sizeof out_word - 4) return decoded::NONE;
    *code = out_word[0];
    return decoded::CHARACTER;
}

// Where the code page spells one character in two ways, the way the
// converter writes it is the one names use.
uint16_t preferred_bytes(iconv_t back, char32_t code, uint16_t fallback) {
    iconv(back, nullptr, nullptr, nullptr, nullptr);
    uint32_t word = code;
    char* in = reinterpret_cast<char*>(&word);
    size_t in_left = sizeof word;
    unsigned char out_bytes[4] = {};
    char* out = reinterpret_cast<char*>(out_bytes);
    size_t out_left = sizeof out_bytes;
    if (iconv(back, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return fallback;
    const size_t n = sizeof out_bytes - out_left;
    if (n == 1) return out_bytes[0];
    if (n == 2) return static_cast<uint16_t>(out_bytes[0] << 8 | out_bytes[1]);
    return fallback;
}

void note_encoding(iconv_code_page* t, iconv_t back, char32_t code, uint16_t bytes) {
    auto [it, fresh] = t->encoded.emplace(code, bytes);
    if (!fresh) it->second = preferred_bytes(back, code, it->second);
}

}  // namespace

bool read_iconv_code_page(const std::string& iconv_name, iconv_code_page* out) {
    iconv_t cd = iconv_open("UTF-32LE", iconv_name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_t back = iconv_open(iconv_name.c_str(), "UTF-32LE");
    if (back == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(cd);
        return false;
    }
    iconv_code_page t;
    for (unsigned b = 0; b < 0x80; ++b) t.single[b] = b;
    bool ascii_kept = true;
    for (unsigned b = 0x20; b < 0x7F; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        char32_t code = 0;
        if (decode_bytes(cd, &byte, 1, &code) != decoded::CHARACTER || code != b) ascii_kept = false;
    }
    for (unsigned b = 0x80; b < 0x100; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        char32_t code = 0;
        switch (decode_bytes(cd, &byte, 1, &code)) {
            case decoded::CHARACTER:
                t.single[b] = code;
                note_encoding(&t, back, code, static_cast<uint16_t>(b));
                break;
            case decoded::INCOMPLETE: t.lead[b] = true; break;
            case decoded::NONE: break;
        }
    }
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        if (!t.lead[lead]) continue;
        for (unsigned trail = 0x40; trail < 0x100; ++trail) {
            const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            char32_t code = 0;
            if (decode_bytes(cd, pair, 2, &code) != decoded::CHARACTER) continue;
            const uint16_t bytes = static_cast<uint16_t>(lead << 8 | trail);
            t.pairs[bytes] = code;
            note_encoding(&t, back, code, bytes);
        }
    }
    iconv_close(cd);
    iconv_close(back);
    if (!ascii_kept) return false;
    *out = std::move(t);
    return true;
}

std::vector<std::string> iconv_code_page_numbers() {
    std::vector<std::string> numbers;
    unsigned limit = 1;
    for (int digits = 1; digits <= 5; ++digits) {
        limit *= 10;
        for (unsigned n = 0; n < limit; ++n) {
            char number[16];
            std::snprintf(number, sizeof number, "%0*u", digits, n);
            const std::string iconv_name = std::string("CP") + number;
            // Only a name iconv opens is read whole.
            iconv_t cd = iconv_open("UTF-32LE", iconv_name.c_str());
            if (cd == reinterpret_cast<iconv_t>(-1)) continue;
            iconv_close(cd);
            iconv_code_page page;
            if (read_iconv_code_page(iconv_name, &page)) numbers.push_back(number);
        }
    }
    return numbers;
}

}  // namespace code_page_tables
