// Writes the C++ source of the code page tables built into the program
// (src/naming/code_page_tables.h) from this machine's iconv: every code
// page "CP" and a number names there that keeps ASCII. Code pages with the
// same characters share one set of tables.
//   make_code_page_tables OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "iconv_code_page.h"

namespace {

using code_page_tables::iconv_code_page;

constexpr unsigned FIRST_TRAIL = 0x40;
constexpr unsigned NO_ROW = 0xFF;

// Numbers written sixteen to a line.
class number_list {
public:
    explicit number_list(std::ostringstream* out) : out_(out) {}
    void add(const std::string& number) {
        *out_ << (count_ % 16 == 0 ? "\n    " : " ") << number << ",";
        ++count_;
    }
    size_t count() const { return count_; }

private:
    std::ostringstream* out_;
    size_t count_ = 0;
};

std::string hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", value);
    return text;
}

// The tables of one code page, named by `tag`.
std::string page_tables(const iconv_code_page& page, const std::string& tag) {
    std::ostringstream out;
    out << "const char32_t HIGH_" << tag << "[128] = {";
    number_list high(&out);
    for (unsigned b = 0x80; b < 0x100; ++b) high.add(hex(page.single[b]));
    out << "\n};\n";
    out << "const uint8_t ROWS_" << tag << "[128] = {";
    number_list rows(&out);
    std::vector<unsigned> leads;
    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (page.lead[b]) leads.push_back(b);
        rows.add(hex(page.lead[b] ? leads.size() - 1 : NO_ROW));
    }
    out << "\n};\n";
    if (leads.size() >= NO_ROW) throw std::runtime_error("too many lead bytes");
    out << "const char32_t PAIRS_" << tag << "[] = {";
    number_list pairs(&out);
    for (unsigned lead : leads) {
        for (unsigned trail = FIRST_TRAIL; trail < 0x100; ++trail) {
            auto it = page.pairs.find(static_cast<uint16_t>(lead << 8 | trail));
            pairs.add(hex(it == page.pairs.end() ? 0 : it->second));
        }
    }
    if (pairs.count() == 0) pairs.add("0");
    out << "\n};\n";
    out << "const code_page_spelling SPELLINGS_" << tag << "[] = {";
    number_list spellings(&out);
    for (const auto& [code, bytes] : page.encoded) {
        // Appended piece by piece: GCC 12's -O3 warns of a false overlap in
        // a chain of string additions that starts with a literal.
        std::string pair("{");
        pair.append(hex(code)).append(", ").append(hex(bytes)).append("}");
        spellings.add(pair);
    }
    if (spellings.count() == 0) spellings.add("{0, 0}");
    out << "\n};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_code_page_tables OUTPUT.cpp\n");
        return 2;
    }
    std::ostringstream data;
    std::ostringstream index;
    std::map<std::string, std::string> tag_of_tables;  // the tables written: the tag they got
    size_t count = 0;
    for (const std::string& number : code_page_tables::iconv_code_page_numbers()) {
        iconv_code_page page;
        if (!code_page_tables::read_iconv_code_page("CP" + number, &page)) continue;
        const std::string tables = page_tables(page, "@");
        auto [it, fresh] = tag_of_tables.emplace(tables, "CP" + number);
        if (fresh) {
            std::string named = tables;
            for (size_t at = named.find('@'); at != std::string::npos; at = named.find('@', at)) {
                named.replace(at, 1, it->second);
            }
            data << "// CP" << number << "\n" << named;
        }
        const std::string& tag = it->second;
        index << "    {\"" << number << "\", HIGH_" << tag << ", ROWS_" << tag << ", PAIRS_" << tag << ", SPELLINGS_"
              << tag << ", " << page.encoded.size() << "},\n";
        ++count;
    }
    if (count == 0) {
        std::fprintf(stderr, "make_code_page_tables: iconv on this machine has no code page\n");
        return 1;
    }
    std::ofstream out(argv[1]);
    out << "// Made by tools/code_page_tables/make_code_page_tables from the C library's\n"
           "// converter when the program was built. Do not edit.\n"
           "#include \"naming/code_page_tables.h\"\n\n"
           "namespace host_fs {\nnamespace {\n\n"
        << data.str() << "\n}  // namespace\n\nconst code_page_table CODE_PAGE_TABLES[] = {\n"
        << index.str() << "};\nconst size_t CODE_PAGE_TABLE_COUNT = " << count << ";\n\n}  // namespace host_fs\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_code_page_tables: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
