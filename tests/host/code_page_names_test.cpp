// Names in a DOS code page: which host names keep their natural name in it,
// what the aliases of the others keep, how patterns and case folding treat
// its characters, and the text the console and the interpreter turn it to.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host_fs/for_tests.h"
#include "naming/code_page.h"
#include "naming/matching.h"
#include "naming/names.h"
#include "support/temp_tree.h"

namespace {

// Every test chooses its code page; the others run with none.
class code_page_names : public testing::Test {
protected:
    void TearDown() override { host_fs::use_code_page("ascii"); }

    // The DOS name each host name gets when it is alone in a folder.
    std::string dos_name_of(const std::string& host_name) {
        support::temp_tree tree("tova-cp-");
        tree.write(host_name, "x");
        const std::vector<host_fs::dos_entry> entries = host_fs::list_directory(tree.root(), true);
        return entries.size() == 1 ? entries[0].dos_name : "(" + std::to_string(entries.size()) + " entries)";
    }
};

// The alias with its two hash characters replaced by "##".
std::string alias_shape(const std::string& alias) {
    std::string shape = alias;
    const size_t tilde = shape.rfind('~');
    if (tilde == std::string::npos || tilde + 2 >= shape.size()) return alias;
    shape[tilde + 1] = '#';
    shape[tilde + 2] = '#';
    return shape;
}

struct name_row {
    const char* code_page;
    const char* host_name;
    const char* dos_name;  // "##" for the two hash characters of an alias
};

TEST_F(code_page_names, natural_names_and_aliases_in_each_code_page) {
    const name_row rows[] = {
        // 850, as Samba's DOS clients see names.
        {"850", "caf\xc3\xa9.txt", "CAF\x90.TXT"},
        {"850", "r\xc3\xa9sum\xc3\xa9.doc", "R\x90SUM\x90.DOC"},
        {"850", "na\xc3\xafve.md", "NA\xd8VE.MD"},
        {"850",
         "stra\xc3\x9f"
         "e.txt",
         "STRA\xe1"
         "E.TXT"},                                                         // no upper case: kept as it is
        {"850", "\xc3\xa9t\xc3\xa9 long name.txt", "\x90T\x90LO~##.TXT"},  // the prefix keeps them
        {"850", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "X~##.TXT"},   // none in the code page
        {"850", "caf\xe9.txt", "CAF~##.TXT"},                              // no UTF-8: the byte is dropped
        {"850",
         "a\xc2\xa0"
         "b.txt",
         "AB~##.TXT"},                               // a no-break space is no name's
        {"850", "cafe\xcc\x81.txt", "CAFE~##.TXT"},  // a combining accent has no byte
        // 437: the same letters where it has them, an alias where their upper case is missing.
        {"437", "caf\xc3\xa9.txt", "CAF\x90.TXT"},
        {"437", "na\xc3\xafve.md", "NAVE~##.MD"},
        {"437", "\xc3\xa5ngstr.dat", "\x8fNGSTR.DAT"},
        // 866: Cyrillic.
        {"866", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt", "\x8f\x90\x88\x82\x85\x92.TXT"},
        {"866", "caf\xc3\xa9.txt", "CAF~##.TXT"},
        // 932: a double-byte character counts two bytes and is never cut.
        {"932", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "\x93\xfa\x96\x7b\x8c\xea.TXT"},
        {"932", "abcdef\xe6\x97\xa5.txt", "ABCDEF\x93\xfa.TXT"},                 // ends at the eighth byte
        {"932", "abcdefg\xe6\x97\xa5.txt", "ABCDE~##.TXT"},                      // would end at the ninth
        {"932", "abcd\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "ABCD~##.TXT"},  // not cut at the fifth
        {"932", "a\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9exyz.txt", "A\x93\xfa\x96\x7b~##.TXT"},
        {"932", "x.\xe6\x97\xa5\xe6\x9c\xac", "X~##.\x93\xfa"},  // the extension too
        {"932", "\xef\xbd\xb1.txt", "\xb1.TXT"},                 // half-width katakana: one byte
        {"932", "\xe8\xa1\xa8.txt", "X~##.TXT"},                 // second byte a backslash
        // No code page: today's aliases.
        {"ascii", "caf\xc3\xa9.txt", "CAF~F3.TXT"},
        {"ascii", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "X~7L.TXT"},
    };
    for (const name_row& r : rows) {
        ASSERT_TRUE(host_fs::use_code_page(r.code_page)) << r.code_page;
        const std::string dos = dos_name_of(r.host_name);
        const std::string expected = r.dos_name;
        EXPECT_EQ(expected.find("##") == std::string::npos ? dos : alias_shape(dos), expected)
            << r.code_page << " " << r.host_name;
    }
}

// Two host names that spell one natural name in the code page: the one
// that sorts first bytewise keeps it, the other gets its alias.
TEST_F(code_page_names, two_spellings_of_one_name_never_share_it) {
    ASSERT_TRUE(host_fs::use_code_page("850"));
    support::temp_tree tree("tova-cp-");
    tree.write("caf\xc3\xa9.txt", "1");
    tree.write("CAF\xc3\x89.TXT", "2");
    std::map<std::string, std::string> names;
    for (const auto& e : host_fs::list_directory(tree.root(), true)) names[e.host_name] = e.dos_name;
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names["CAF\xc3\x89.TXT"], "CAF\x90.TXT");
    EXPECT_EQ(alias_shape(names["caf\xc3\xa9.txt"]), "CAF\x90~##.TXT");
}

TEST_F(code_page_names, unknown_code_pages_are_refused) {
    ASSERT_TRUE(host_fs::use_code_page("850"));
    for (const char* name : {"", "cp", "850x", "UTF-8", "CP99999", "123456", "cp1"}) {
        EXPECT_FALSE(host_fs::use_code_page(name)) << name;
    }
    // A refusal leaves the choice as it was.
    EXPECT_EQ(dos_name_of("caf\xc3\xa9.txt"), "CAF\x90.TXT");
    for (const char* name : {"437", "CP852", "cp858", "866", "932", "1252", "ascii"}) {
        EXPECT_TRUE(host_fs::use_code_page(name)) << name;
    }
}

TEST_F(code_page_names, patterns_fold_and_match_code_page_characters) {
    struct row {
        const char* code_page;
        const char* pattern;
        const char* name;
        bool matches;
    };
    const row rows[] = {
        {"850", "caf\x82.txt", "CAF\x90.TXT", true},  // lower-case letters fold to upper
        {"850", "CAF?.TXT", "CAF\x90.TXT", true},
        {"850", "CAFE.TXT", "CAF\x90.TXT", false},
        {"932", "?.TXT", "\x93\xfa.TXT", true},  // "?" is one character, a double-byte one too
        {"932", "\x93\xfa?.TXT", "\x93\xfa\x96\x7b.TXT", true},
        {"932", "?.TXT", "\x93\xfa\x96\x7b.TXT", false},
        {"932", "??.*",
         "\x93\xfa"
         "A.TXT",
         true},
        {"932", "*.*", "\x93\xfa\x96\x7b\x8c\xea.TXT", true},
        {"932", "\x93\xfa\x96\x7b\x8c\xea.txt", "\x93\xfa\x96\x7b\x8c\xea.TXT", true},
        {"932", "\x93\xfa\x96\x7c.TXT", "\x93\xfa\x96\x7b.TXT", false},  // second bytes differ
        {"932", "\x93\x61.TXT", "\x93\x41.TXT", false},                  // a second byte is no letter to fold
    };
    for (const row& r : rows) {
        ASSERT_TRUE(host_fs::use_code_page(r.code_page));
        EXPECT_EQ(host_fs::pattern_matches(r.pattern, r.name), r.matches) << r.code_page << " '" << r.pattern << "'";
    }
}

TEST_F(code_page_names, new_names_and_shown_text_are_utf8) {
    ASSERT_TRUE(host_fs::use_code_page("850"));
    EXPECT_EQ(host_fs::lower_text("CAF\x90.TXT"), "caf\xc3\xa9.txt");
    EXPECT_EQ(host_fs::upper_text("caf\x82.txt"), "CAF\x90.TXT");
    EXPECT_EQ(host_fs::utf8_from_dos("CAF\x90.TXT"), "CAF\xc3\x89.TXT");
    std::string dos;
    EXPECT_TRUE(host_fs::dos_from_utf8("CAF\xc3\x89", &dos));
    EXPECT_EQ(dos, "CAF\x90");
    dos.clear();
    EXPECT_FALSE(host_fs::dos_from_utf8("a\xe6\x97\xa5z", &dos));  // dropped
    EXPECT_EQ(dos, "az");

    ASSERT_TRUE(host_fs::use_code_page("932"));
    EXPECT_EQ(host_fs::lower_text("\x93\xfa\x96\x7b.TXT"), "\xe6\x97\xa5\xe6\x9c\xac.txt");
    // Folding leaves a double-byte character's second byte alone.
    EXPECT_EQ(host_fs::upper_text("\x82\x61"
                                  "a"),
              "\x82\x61"
              "A");
    EXPECT_EQ(host_fs::utf8_from_dos("\x93\xfa\x80"), "\xe6\x97\xa5\xef\xbf\xbd");
    std::string back;
    EXPECT_FALSE(host_fs::dos_from_utf8("\xef\xbf\xbd", &back));

    ASSERT_TRUE(host_fs::use_code_page("ascii"));
    EXPECT_EQ(host_fs::lower_text("CAF\x90.TXT"), "caf\x90.txt");
    EXPECT_EQ(host_fs::utf8_from_dos("CAF\x90"), "CAF\x90");
}

TEST_F(code_page_names, the_console_decoder_keeps_characters_whole_across_writes) {
    ASSERT_TRUE(host_fs::use_code_page("932"));
    host_fs::console_decoder decoder;
    char out[64];
    // A lead byte at the end of one write waits for its second byte.
    size_t n = decoder.decode("A\x93", 2, out);
    EXPECT_EQ(std::string(out, n), "A");
    n = decoder.decode("\xfa\x1b[m", 4, out);
    EXPECT_EQ(std::string(out, n), "\xe6\x97\xa5\x1b[m");
    // A lead byte that no second byte follows never swallows an escape.
    n = decoder.decode("\x93\x1b[m", 4, out);
    EXPECT_EQ(std::string(out, n), "?\x1b[m");
    ASSERT_TRUE(host_fs::use_code_page("850"));
    host_fs::console_decoder single;
    n = single.decode("\x90\x7f", 2, out);
    EXPECT_EQ(std::string(out, n), "\xc3\x89\x7f");
}

}  // namespace
