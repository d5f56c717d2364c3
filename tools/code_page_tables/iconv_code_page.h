// A DOS code page as the C library's converter (iconv) reads it: what the
// build turns into the program's own tables, and what the tests hold those
// tables against on the machine they run on.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace code_page_tables {

struct iconv_code_page {
    char32_t single[256] = {};             // the character of each single byte, 0 for none
    bool lead[256] = {};                   // bytes that start a double-byte character
    std::map<uint16_t, char32_t> pairs;    // lead << 8 | trail: its character
    std::map<char32_t, uint16_t> encoded;  // a character's bytes: one, or lead << 8 | trail
};

// Reads the code page iconv calls `iconv_name` ("CP850"). False when iconv
// knows no such code page, or when it spells ASCII otherwise (such a page
// cannot hold DOS's own names).
bool read_iconv_code_page(const std::string& iconv_name, iconv_code_page* out);

// The numbers, as TOVA_CODEPAGE spells them ("850", "037"), of every code
// page "CP" and one to five digits names that read_iconv_code_page reads.
std::vector<std::string> iconv_code_page_numbers();

}  // namespace code_page_tables
