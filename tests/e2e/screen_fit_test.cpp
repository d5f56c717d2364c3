// What the screen shows stays legible in a real terminal: a cut listing says
// so, the title keeps its fields beside the information line, a long host
// name keeps both its ends, every cell keeps its columns in every code page,
// and the arguments can be given once in the environment.
#include <algorithm>

#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

constexpr int STATUS_LINE = 23;

using e2e_screen_fit = tova_test;

// Trailing blanks off.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

TEST_F(e2e_screen_fit, a_folder_of_5001_files_says_99_of_5001_beside_the_host_name) {
    // The first name in listing order is an alias, so that the status line
    // holds its host name too.
    dir.make_file("c/aaaa-first-of-many.txt", 1, utc(2001, 6, 15, 10, 20, 30));
    for (int i = 1; i <= 5000; ++i) {
        char name[32];
        snprintf(name, sizeof name, "c/item%04d.txt", i);
        dir.make_file(name, 0, utc(2001, 6, 15, 10, 20, 30));
    }
    start();
    screen_grid s = wait_first_screen();
    s = tova->wait_until([](const screen_grid& g) { return trimmed(g.text(STATUS_LINE)).size() == 79; },
                         "the host name and the count on the status line");
    EXPECT_EQ(s.text(STATUS_LINE, 69, 11), "99 of 5,001") << s.dump();
    EXPECT_EQ(s.text(STATUS_LINE).rfind("aaaa-first-of-many.txt ", 0), 0u) << s.dump();
    EXPECT_EQ(s.text(cell_line(98), cell_column(98), 12), "ITEM0098.TXT") << s.dump();
    // Moving on to a natural name erases the host name, not the count.
    key("6");
    s = tova->wait_until([](const screen_grid& g) { return g.text(STATUS_LINE, 1, 4) == "    "; },
                         "the host name erased");
    EXPECT_EQ(trimmed(s.text(STATUS_LINE)), std::string(68, ' ') + "99 of 5,001") << s.dump();
    // A pattern that names only some of them counts those it matches.
    key("w");
    answer_line("Wild card=", "ITEM1*.TXT");
    s = tova->wait_until([](const screen_grid& g) { return g.text(STATUS_LINE, 69, 11) == "99 of 1,000"; },
                         "the count of ITEM1*.TXT");
    EXPECT_EQ(s.text(cell_line(0), cell_column(0), 12), "ITEM1000.TXT") << s.dump();
}

TEST_F(e2e_screen_fit, a_path_of_six_folders_keeps_its_pattern_and_free_space_beside_the_information_line) {
    dir.make_dir("c/tmp");
    dir.make_dir("c/tmp/a1");
    dir.make_dir("c/tmp/a1/b2");
    dir.make_dir("c/tmp/a1/b2/c3");
    dir.make_dir("c/tmp/a1/b2/c3/d4");
    dir.make_dir("c/tmp/a1/b2/c3/d4/mixed");
    dir.make_file("c/tmp/a1/b2/c3/d4/mixed/one.txt", 1234, utc(2001, 6, 15, 10, 20, 30));
    free_space_watch watch(drive_c());
    start({}, {}, dir.path("c/tmp/a1/b2/c3/d4/mixed"));
    screen_grid s = wait_first_screen();
    watch.stop();
    const std::string title = "TOVA @0.5C:\\TMP\\...\\MIXED>*.*";
    ASSERT_EQ(s.text(1, 1, title.size()), title) << s.dump();
    // The free space whole, then the information line of "." from column 43.
    EXPECT_TRUE(free_text_between(s.text(1, title.size() + 1, 8), watch.lowest(), watch.highest())) << s.dump();
    EXPECT_EQ(s.text(1, title.size() + 9, 3), "fre") << s.dump();
    EXPECT_LE(title.size() + 11, 42u);
    EXPECT_TRUE(s.text(1, 53, 1) == "(" && s.text(1, 57, 1) == ")") << s.dump();

    // Off, the title takes the whole line again; on, it gives way again.
    key("p");
    const std::string whole = "TOVA @0.5C:\\TMP\\A1\\B2\\C3\\D4\\MIXED>*.*";
    s = tova->wait_until([&](const screen_grid& g) { return g.text(1, 1, whole.size()) == whole; },
                         "the whole title with the information line off");
    EXPECT_EQ(trimmed(s.text(1)).size(), whole.size() + 11) << s.dump();
    key("p");
    s = tova->wait_until([&](const screen_grid& g) { return g.text(1, 1, title.size()) == title; },
                         "the shortened title with the information line on");
    EXPECT_EQ(s.text(1, title.size() + 9, 3), "fre") << s.dump();
    EXPECT_TRUE(s.text(1, 53, 1) == "(" && s.text(1, 57, 1) == ")") << s.dump();
}

TEST_F(e2e_screen_fit, two_long_host_names_that_differ_at_their_end_are_told_apart) {
    const std::string start_of_name(192, 'x');
    dir.make_file("c/" + start_of_name + "_end.txt", 1, utc(2001, 6, 15, 10, 20, 30));
    dir.make_file("c/" + start_of_name + "_fin.txt", 2, utc(2001, 6, 15, 10, 20, 30));
    start();
    wait_first_screen();
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(STATUS_LINE).rfind("xxxx", 0) == 0; },
                                     "the first host name");
    const std::string first = trimmed(s.text(STATUS_LINE));
    key("6");
    s = tova->wait_until([&](const screen_grid& g) { return trimmed(g.text(STATUS_LINE)) != first; },
                         "the second host name");
    const std::string second = trimmed(s.text(STATUS_LINE));
    // The listing sorts by the aliases: either may come first.
    const bool end_first = first.size() >= 8 && first.substr(first.size() - 8) == "_end.txt";
    for (const auto& [shown, end] : {std::make_pair(first, end_first ? "xx_end.txt" : "xx_fin.txt"),
                                     std::make_pair(second, end_first ? "xx_fin.txt" : "xx_end.txt")}) {
        EXPECT_LE(shown.size(), 79u) << shown;
        EXPECT_EQ(shown.rfind("xxxxxxxxxx", 0), 0u) << shown;
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
        EXPECT_EQ(shown.substr(shown.size() - std::string(end).size()), end) << shown;
    }
}

// One code page's names and the cell each shows on the terminal: the name
// and blanks to 15 columns, whatever the width of its characters there.
// (Characters two columns wide on the terminal take their two columns as
// they do on DOS; the capture here counts one cell a character, so they
// are left out.)
struct code_page_grid {
    std::string code_page;
    std::vector<std::pair<std::string, std::string>> names;  // host name, cell
};

const code_page_grid GRIDS[] = {
    {"932",
     {
         {"\xce\x91\xce\x92\xce\x93\xce\x94.txt", "\xce\x91\xce\x92\xce\x93\xce\x94.TXT       "},  // Greek, 8 bytes
         {"\xd0\x90\xd0\x91.txt", "\xd0\x90\xd0\x91      .TXT   "},                                // Cyrillic
         {"\xd0\x90\xd0\x91\xd0\x92\xd0\x93.txt", "\xd0\x90\xd0\x91\xd0\x92\xd0\x93.TXT       "},
         {"\xe2\x94\x80\xe2\x94\x82.txt", "\xe2\x94\x80\xe2\x94\x82      .TXT   "},  // box drawing
         {"\xe2\x91\xa0\xe2\x91\xa1\xe2\x91\xa2.txt", "\xe2\x91\xa0\xe2\x91\xa1\xe2\x91\xa2     .TXT   "},  // ①②③
     }},
    {"850",
     {
         {"\xc3\xa9"
          "cu.txt",
          "\xc3\x89"
          "CU     .TXT   "},
         {"\xc3\x86\xc3\x98\xc3\x85.txt", "\xc3\x86\xc3\x98\xc3\x85     .TXT   "},
         {"\xe2\x94\x80\xe2\x95\x90.txt", "\xe2\x94\x80\xe2\x95\x90      .TXT   "},
     }},
    {"437",
     {
         {"\xc3\x87\xc3\x89.txt", "\xc3\x87\xc3\x89      .TXT   "},
         {"\xe2\x94\x80\xe2\x95\x90.txt", "\xe2\x94\x80\xe2\x95\x90      .TXT   "},
         {"\xce\xa3\xce\xa9.txt", "\xce\xa3\xce\xa9      .TXT   "},
     }},
};

class e2e_code_page_grid : public tova_test, public ::testing::WithParamInterface<code_page_grid> {};

// The cursor walks the grid for 40 moves; after each, every cell stands in
// its 15 columns and the terminal's cursor on the cursor cell.
TEST_P(e2e_code_page_grid, stays_aligned_through_40_moves) {
    const code_page_grid& grid = GetParam();
    std::vector<std::pair<std::string, std::string>> names;
    for (int i = 1; i <= 8; ++i) {
        names.push_back({"p" + std::to_string(i) + ".txt", "P" + std::to_string(i) + "      .TXT   "});
    }
    names.insert(names.end(), grid.names.begin(), grid.names.end());
    for (const auto& n : names) dir.make_file("c/" + n.first, 1, utc(2001, 6, 15, 10, 20, 30));
    start({}, {{"TOVA_CODEPAGE", grid.code_page}});
    screen_grid s = wait_first_screen();
    // Whatever the listing order, each cell shows one of the names in its
    // whole 15 columns, and each name stands in one cell: that order is
    // then held through every move.
    std::vector<std::string> cells;
    for (size_t i = 0; i < names.size(); ++i) {
        cells.push_back(s.text(cell_line(static_cast<int>(i)), cell_column(static_cast<int>(i)), 15));
    }
    for (const auto& n : names) {
        EXPECT_EQ(std::count(cells.begin(), cells.end(), n.second), 1) << grid.code_page << ": " << n.second << "\n"
                                                                       << s.dump();
    }
    ASSERT_FALSE(HasFailure());
    for (size_t i = 0; i < names.size(); ++i) names[i].second = cells[i];
    const int last = static_cast<int>(names.size()) - 1;
    // A fixed walk over the grid: every key, every wrap, the edges.
    const std::string walk = "6666662222886444444442666666666688844444";
    ASSERT_EQ(walk.size(), 40u);
    int cursor = 0;
    for (char k : walk) {
        const int row = cursor / 5;
        if (k == '6' && cursor < last) ++cursor;
        if (k == '4' && cursor > 0) --cursor;
        if (k == '2' && cursor + 5 <= last) cursor += 5;
        if (k == '8' && row > 0) cursor -= 5;
        key(std::string(1, k));
        const std::string& want = names[static_cast<size_t>(cursor)].second;
        s = tova->wait_until(
            [&](const screen_grid& g) { return has_look(g, cell_line(cursor), cell_column(cursor), 12, GREEN, true); },
            "the cursor on entry " + std::to_string(cursor));
        tova->wait_input_read();
        s = tova->settle();
        for (int i = 0; i <= last; ++i) {
            EXPECT_EQ(s.text(cell_line(i), cell_column(i), 15), names[static_cast<size_t>(i)].second)
                << grid.code_page << " entry " << i << " after " << k << "\n"
                << s.dump();
        }
        EXPECT_EQ(s.text(cell_line(cursor), cell_column(cursor), 15), want);
        EXPECT_EQ(tova->cursor(), std::make_pair(cell_line(cursor), cell_column(cursor))) << grid.code_page;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(code_pages, e2e_code_page_grid, ::testing::ValuesIn(GRIDS),
                         [](const ::testing::TestParamInfo<code_page_grid>& info) {
                             return "cp" + info.param.code_page;
                         });

// The arrow keys, asked for once in the environment.
TEST_F(e2e_screen_fit, the_variable_tova_gives_the_arguments_when_none_is_given) {
    make_standard_drives();
    start({}, {{"TOVA", "C m 0080757772"}});
    wait_first_screen();
    const std::vector<listed>& entries = standard_listing();
    named_key("Right");
    wait_cursor_on(1, entries[1].name, entries[1].color);
    named_key("Down");
    wait_cursor_on(6, entries[6].name, entries[6].color);
    named_key("Left");
    wait_cursor_on(5, entries[5].name, entries[5].color);
    named_key("Up");
    wait_cursor_on(0, entries[0].name, entries[0].color);
}

}  // namespace
}  // namespace e2e
