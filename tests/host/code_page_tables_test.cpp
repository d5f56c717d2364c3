// The code page tables built into the program against this machine's
// iconv: every byte, every pair and every character's spelling of every
// code page, as iconv reads them now; and no code page iconv offers
// (and the program took from it before) is missing from the program.
#include "naming/code_page_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "iconv_code_page.h"
#include "naming/code_page.h"

namespace {

using code_page_tables::iconv_code_page;

// The built-in tables in iconv_code_page's form.
iconv_code_page as_read(const host_fs::code_page_table& page) {
    iconv_code_page t;
    for (unsigned b = 0; b < 0x80; ++b) t.single[b] = b;
    for (unsigned b = 0x80; b < 0x100; ++b) {
        t.single[b] = page.high[b - 0x80];
        const uint8_t row = page.rows[b - 0x80];
        if (row == host_fs::NO_ROW) continue;
        t.lead[b] = true;
        for (unsigned trail = host_fs::FIRST_TRAIL; trail < 0x100; ++trail) {
            const char32_t code = page.pairs[row * host_fs::ROW_SIZE + trail - host_fs::FIRST_TRAIL];
            if (code != 0) t.pairs[static_cast<uint16_t>(b << 8 | trail)] = code;
        }
    }
    for (size_t i = 0; i < page.spelling_count; ++i) t.encoded[page.spellings[i].code] = page.spellings[i].bytes;
    return t;
}

// The same as plain numbers, which the test's messages can print.
template <typename key, typename value>
std::map<uint32_t, uint32_t> numbers(const std::map<key, value>& m) {
    std::map<uint32_t, uint32_t> out;
    for (const auto& [k, v] : m) out[static_cast<uint32_t>(k)] = static_cast<uint32_t>(v);
    return out;
}

class built_in_code_page : public ::testing::TestWithParam<size_t> {};

TEST_P(built_in_code_page, spells_every_character_as_iconv_does) {
    const host_fs::code_page_table& page = host_fs::CODE_PAGE_TABLES[GetParam()];
    iconv_code_page expected;
    if (!code_page_tables::read_iconv_code_page(std::string("CP") + page.number, &expected)) {
        GTEST_SKIP() << "iconv on this machine has no CP" << page.number << " (or one that spells ASCII otherwise)";
    }
    const iconv_code_page built = as_read(page);
    for (unsigned b = 0; b < 0x100; ++b) {
        EXPECT_EQ(static_cast<uint32_t>(built.single[b]), static_cast<uint32_t>(expected.single[b]))
            << "CP" << page.number << " byte " << b;
        EXPECT_EQ(built.lead[b], expected.lead[b]) << "CP" << page.number << " byte " << b;
    }
    EXPECT_EQ(numbers(built.pairs), numbers(expected.pairs)) << "CP" << page.number;
    EXPECT_EQ(numbers(built.encoded), numbers(expected.encoded)) << "CP" << page.number;
    // The spellings are in the order their look-up relies on.
    for (size_t i = 1; i < page.spelling_count; ++i) {
        ASSERT_LT(static_cast<uint32_t>(page.spellings[i - 1].code), static_cast<uint32_t>(page.spellings[i].code))
            << "CP" << page.number;
    }
}

// The same characters through the program's own conversions, once the
// code page is chosen by its number.
TEST_P(built_in_code_page, converts_as_iconv_reads_it) {
    const host_fs::code_page_table& page = host_fs::CODE_PAGE_TABLES[GetParam()];
    iconv_code_page expected;
    if (!code_page_tables::read_iconv_code_page(std::string("CP") + page.number, &expected)) {
        GTEST_SKIP() << "iconv on this machine has no CP" << page.number << " (or one that spells ASCII otherwise)";
    }
    ASSERT_TRUE(host_fs::use_code_page(page.number));
    // A control character of the terminal's reads as U+FFFD, as a byte
    // that is no character does.
    const auto shown = [](char32_t code) {
        std::string utf8;
        host_fs::append_utf8(code == 0 || (code >= 0x80 && code < 0xA0) ? 0xFFFD : code, &utf8);
        return utf8;
    };
    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (expected.lead[b]) continue;
        EXPECT_EQ(host_fs::utf8_from_dos(std::string(1, static_cast<char>(b))), shown(expected.single[b]))
            << "CP" << page.number << " byte " << b;
    }
    for (const auto& [bytes, code] : expected.pairs) {
        const std::string dos = {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
        EXPECT_EQ(host_fs::utf8_from_dos(dos), shown(code)) << "CP" << page.number << " pair " << bytes;
    }
    for (const auto& [code, bytes] : expected.encoded) {
        // ASCII is written as itself, whatever a byte beyond it spells.
        if (code < 0x80) continue;
        std::string utf8;
        host_fs::append_utf8(code, &utf8);
        std::string dos;
        EXPECT_TRUE(host_fs::dos_from_utf8(utf8, &dos))
            << "CP" << page.number << " U+" << std::hex << static_cast<uint32_t>(code);
        const std::string spelt = bytes < 0x100
                                      ? std::string(1, static_cast<char>(bytes))
                                      : std::string{static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
        EXPECT_EQ(dos, spelt) << "CP" << page.number << " U+" << std::hex << static_cast<uint32_t>(code);
    }
    host_fs::use_code_page("ascii");
}

INSTANTIATE_TEST_SUITE_P(every, built_in_code_page, ::testing::Range<size_t>(0, host_fs::CODE_PAGE_TABLE_COUNT),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string("CP") + host_fs::CODE_PAGE_TABLES[info.param].number;
                         });

TEST(built_in_code_pages, hold_every_code_page_iconv_offers_by_number) {
    std::set<std::string> built;
    for (size_t i = 0; i < host_fs::CODE_PAGE_TABLE_COUNT; ++i) {
        EXPECT_TRUE(built.insert(host_fs::CODE_PAGE_TABLES[i].number).second)
            << "CP" << host_fs::CODE_PAGE_TABLES[i].number << " twice";
    }
    const std::vector<std::string> offered = code_page_tables::iconv_code_page_numbers();
    if (offered.empty()) GTEST_SKIP() << "iconv on this machine offers no code page by number";
    for (const std::string& number : offered) {
        EXPECT_TRUE(built.count(number)) << "CP" << number << " is offered by iconv but not built in";
        // Chosen by each spelling TOVA_CODEPAGE may give it.
        for (const std::string& name : {number, "CP" + number, "cp" + number}) {
            EXPECT_TRUE(host_fs::use_code_page(name)) << name;
        }
    }
    host_fs::use_code_page("ascii");
}

}  // namespace
