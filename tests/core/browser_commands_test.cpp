// The browser's own commands: directory, drive, pattern, information line,
// about line and quit.
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "startup/settings.h"

using namespace browser_test;

namespace {

const std::string ABOUT_TEXT = "\aTOVA ver 0.5 programed by @zeko(^_^;)(tova)";

std::string wild_card_prompt() { return SAVE + STATUS_LINE + sgr(7, 7) + "Wild card=" + RESTORE; }
std::string drive_prompt() { return STATUS_LINE + sgr(7, 7) + "Drive =>"; }
std::string about_line() { return SAVE + STATUS_LINE + sgr(7, 7) + ABOUT_TEXT + RESTORE; }
// What a pass of the refresh cycle writes first.
std::string next_pass() { return init_seq + CLEAR; }

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

scripted::file dir(const char* name, uint8_t attr = ATTR_DIRECTORY) { return scripted::file{name, attr}; }
scripted::file plain_file(const char* name) { return scripted::file{name}; }

// The whole program over the scripted machine, cut at its title lines.
class browser_commands : public browser_fixture {
public:
    std::string out;

    int run(const std::string& keys, const std::vector<std::string>& args = {"tova"}) {
        scripted::state().input = keys;
        const int status = scripted::run_program(args);
        out = scripted::state().output;
        return status;
    }

    // What follows title line n (from 0) up to the next title line's end:
    // the first cursor cell, the keys' bytes, the next pass.
    std::string after_title(size_t n) const {
        size_t at = 0;
        for (size_t i = 0; i <= n; ++i) {
            at = out.find(HEADER_END, at);
            if (at == std::string::npos) return "(no title line " + std::to_string(n) + ")";
            at += HEADER_END.size();
        }
        return out.substr(at);
    }

    // Title line n, from its drive.
    std::string title(size_t n) const {
        size_t at = 0;
        for (size_t i = 0; i <= n; ++i) {
            at = out.find("TOVA @0.5", at);
            if (at == std::string::npos) return "(no title line " + std::to_string(n) + ")";
            at += 9;
        }
        return out.substr(at, out.find(HEADER_END, at) - at);
    }

    // The grid of pass n: from the clear before it to the command bar.
    std::string grid(size_t n) const {
        const std::string start = CLEAR + DOWN;
        size_t at = 0;
        for (size_t i = 0; i <= n; ++i) {
            at = out.find(start, at);
            if (at == std::string::npos) return "(no grid " + std::to_string(n) + ")";
            at += start.size();
        }
        return out.substr(at, out.find(STATUS_LINE, at) - at);
    }

    size_t title_count() const {
        size_t n = 0;
        for (size_t at = out.find(HEADER_END); at != std::string::npos; at = out.find(HEADER_END, at + 1)) ++n;
        return n;
    }
};

std::string shown_dir(const char* drive_and_dir, const char* pattern_text) {
    return sgr(7, 4) + drive_and_dir + pattern_text + sgr(7, 0);
}

// ---- "w": the search pattern ----

class browser_wild_card : public browser_commands {
public:
    void SetUp() override {
        browser_commands::SetUp();
        scripted::state().directories["C:\\"] = {plain_file("GAME.EXE"), plain_file("NOTE.TXT"), plain_file("READ.ME")};
    }
    std::string first_cell() const { return cell_bytes("GAME    .EXE", 0, CELL_CURSOR, false, true); }
};

TEST_F(browser_wild_card, enter_alone_brings_back_star_dot_star) {
    EXPECT_EQ(run("w*.txt\r"
                  "w\r"
                  "q"),
              1);
    EXPECT_EQ(scripted::state().find_patterns, (std::vector<std::string>{"*.*", "*.txt", "*.*"}));
    EXPECT_STREQ(pattern, "*.*");
    EXPECT_TRUE(starts_with(after_title(0), first_cell() + wild_card_prompt() + next_pass()))
        << scripted::visible(after_title(0));
    EXPECT_FALSE(contains(grid(1), "GAME")) << scripted::visible(grid(1));
    EXPECT_TRUE(contains(grid(2), "GAME    .EXE")) << scripted::visible(grid(2));
    EXPECT_TRUE(contains(title(2), shown_dir("C:\\>", "*.*"))) << scripted::visible(title(2));
}

TEST_F(browser_wild_card, a_lower_case_pattern_with_a_trailing_blank_is_kept_as_typed) {
    EXPECT_EQ(run("wread*.me \r"
                  "q"),
              1);
    EXPECT_STREQ(pattern, "read*.me ");
    ASSERT_EQ(scripted::state().find_patterns.size(), 2u);
    EXPECT_EQ(scripted::state().find_patterns[1], "read*.me ");
    EXPECT_TRUE(contains(grid(1), "READ    .ME ")) << scripted::visible(grid(1));
    EXPECT_FALSE(contains(grid(1), "GAME")) << scripted::visible(grid(1));
    EXPECT_TRUE(contains(title(1), shown_dir("C:\\>", "read*.me "))) << scripted::visible(title(1));
}

struct typed_pattern {
    const char* what;
    std::string typed;
    std::string kept;
};

class browser_wild_card_long_line : public browser_wild_card, public ::testing::WithParamInterface<typed_pattern> {};

const typed_pattern LONG_PATTERNS[] = {
    {"19_characters", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
    {"20_characters", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS"},
    {"30_characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRS"},
};

TEST_P(browser_wild_card_long_line, a_long_line_is_cut_to_19_characters) {
    const typed_pattern& c = GetParam();
    EXPECT_EQ(run("w" + c.typed + "\r" + "q"), 1);
    EXPECT_EQ(std::string(pattern), c.kept);
    ASSERT_EQ(scripted::state().find_patterns.size(), 2u);
    EXPECT_EQ(scripted::state().find_patterns[1], c.kept);
}

INSTANTIATE_TEST_SUITE_P(browser_wild_card, browser_wild_card_long_line, ::testing::ValuesIn(LONG_PATTERNS),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(browser_wild_card, end_of_input_at_the_prompt_keeps_the_pattern) {
    EXPECT_EQ(run("w*.txt\r"
                  "w"),
              1);
    EXPECT_STREQ(pattern, "*.txt");
    EXPECT_EQ(scripted::state().find_patterns, (std::vector<std::string>{"*.*", "*.txt", "*.txt"}));
    // The prompt, the rescan, and then the end of input quits.
    const std::string second = after_title(1);
    const std::string note = cell_bytes("NOTE    .TXT", 0, CELL_CURSOR, false, true);
    EXPECT_TRUE(starts_with(second, note + wild_card_prompt() + next_pass())) << scripted::visible(second);
    EXPECT_SAME_BYTES(note + quit_bytes(), after_title(2));
}

// ---- "0": the drive ----

struct drive_case {
    const char* what;
    char key;
    uint8_t number;
    uint8_t drive_after;
    const char* shown;
    const char* file;
};

class browser_drive : public browser_commands, public ::testing::WithParamInterface<drive_case> {
public:
    void SetUp() override {
        browser_commands::SetUp();
        scripted::machine& m = scripted::state();
        m.default_drive = 1;
        m.directories["B:\\"] = {plain_file("BDATA.TXT")};
        m.directories["C:\\"] = {plain_file("CFILE.TXT")};
    }
};

const drive_case DRIVE_CASES[] = {
    {"c", 'c', 2, 2, "C:\\>", "CFILE   .TXT"},       {"upper_c", 'C', 2, 2, "C:\\>", "CFILE   .TXT"},
    {"b", 'b', 1, 1, "B:\\>", "BDATA   .TXT"},       {"digit_1", '1', 208, 1, "B:\\>", "BDATA   .TXT"},
    {"escape", 27, 186, 1, "B:\\>", "BDATA   .TXT"},
};

TEST_P(browser_drive, hands_the_folded_letter_less_a_to_the_machine) {
    const drive_case& c = GetParam();
    EXPECT_EQ(run(std::string("0") + c.key + "q"), 1);
    EXPECT_EQ(scripted::state().set_drive_calls, std::vector<uint8_t>{c.number});
    EXPECT_EQ(scripted::state().default_drive, c.drive_after);
    // No echo: the next pass follows the prompt directly.
    const std::string first = cell_bytes("BDATA   .TXT", 0, CELL_CURSOR, false, true);
    EXPECT_TRUE(starts_with(after_title(0), first + drive_prompt() + next_pass())) << scripted::visible(after_title(0));
    EXPECT_TRUE(contains(title(1), shown_dir(c.shown, "*.*"))) << scripted::visible(title(1));
    EXPECT_TRUE(contains(grid(1), c.file)) << scripted::visible(grid(1));
    EXPECT_EQ(title_count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(browser_commands, browser_drive, ::testing::ValuesIn(DRIVE_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

// Down (0, 80) at the drive prompt names no drive, and its scan code
// ("P") does not reach the browser as the information-line key.
TEST_F(browser_drive, a_cursor_key_is_one_answer) {
    EXPECT_EQ(run(std::string("0\0Pq", 4)), 1);
    EXPECT_EQ(scripted::state().set_drive_calls, std::vector<uint8_t>{static_cast<uint8_t>(0 - 'a')});
    EXPECT_EQ(scripted::state().default_drive, 1);
    EXPECT_EQ(show_info, 1);
    EXPECT_EQ(title_count(), 2u);
}

TEST_F(browser_drive, end_of_input_at_the_drive_prompt_quits) {
    EXPECT_EQ(run("0"), 1);
    EXPECT_TRUE(scripted::state().set_drive_calls.empty());
    const std::string first = cell_bytes("BDATA   .TXT", 0, CELL_CURSOR, false, true);
    EXPECT_SAME_BYTES(first + drive_prompt() + quit_bytes(), after_title(0));
}

// ---- Enter on a directory ----

class browser_directories : public browser_commands {
public:
    void SetUp() override {
        browser_commands::SetUp();
        scripted::machine& m = scripted::state();
        m.current_dir[2] = "WORK";
        m.directories["C:\\"] = {dir("WORK"), plain_file("ROOT.TXT")};
        m.directories["C:\\WORK"] = {dir("."), dir(".."), plain_file("A.TXT"), plain_file("B.TXT")};
    }
    std::string dot_cell(int16_t mode) const { return cell_bytes(".           ", 0x10, mode, false, true); }
    std::string dotdot_cell(int16_t mode) const { return cell_bytes("..          ", 0x10, mode, false, true); }
};

TEST_F(browser_directories, enter_on_dot_dot_goes_to_the_parent) {
    EXPECT_EQ(run("6\r"
                  "q"),
              1);
    EXPECT_EQ(scripted::state().change_dir_calls, std::vector<std::string>{".."});
    EXPECT_EQ(scripted::state().current_dir[2], "");
    // Nothing is written between the Enter and the next pass.
    EXPECT_TRUE(starts_with(
        after_title(0), dot_cell(CELL_CURSOR) + dot_cell(CELL_PLAIN) + RIGHT + dotdot_cell(CELL_CURSOR) + next_pass()))
        << scripted::visible(after_title(0));
    EXPECT_TRUE(contains(title(0), shown_dir("C:\\WORK>", "*.*"))) << scripted::visible(title(0));
    EXPECT_TRUE(contains(title(1), shown_dir("C:\\>", "*.*"))) << scripted::visible(title(1));
    EXPECT_TRUE(contains(grid(1), "WORK        ")) << scripted::visible(grid(1));
    EXPECT_TRUE(contains(grid(1), "ROOT    .TXT")) << scripted::visible(grid(1));
}

TEST_F(browser_directories, enter_on_dot_stays_and_the_rescan_clears_the_selection) {
    // Select A.TXT, walk back to ".", press Enter there.
    EXPECT_EQ(run("66\r"
                  "444"
                  "\r"
                  "q"),
              1);
    EXPECT_EQ(scripted::state().change_dir_calls, std::vector<std::string>{"."});
    EXPECT_EQ(scripted::state().current_dir[2], "WORK");
    const std::string a_selected = cell_bytes("A       .TXT", 0, CELL_SELECTED, true, true);
    EXPECT_TRUE(contains(after_title(0), a_selected)) << scripted::visible(after_title(0));
    EXPECT_TRUE(contains(title(1), shown_dir("C:\\WORK>", "*.*"))) << scripted::visible(title(1));
    // The new listing draws A.TXT in its own colour, and no record is marked.
    EXPECT_TRUE(contains(grid(1), sgr(2, 0) + "A       .TXT")) << scripted::visible(grid(1));
    EXPECT_SAME_BYTES(dot_cell(CELL_CURSOR) + quit_bytes(), after_title(1));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(entry_table[i]->mark, 0) << i;
}

TEST_F(browser_directories, a_hidden_directory_is_entered_by_its_blank_free_name) {
    scripted::machine& m = scripted::state();
    m.current_dir[2] = "";
    m.directories["C:\\"] = {dir("SUB.DIR", 0x12), plain_file("X.TXT")};
    m.directories["C:\\SUB.DIR"] = {dir("."), dir(".."), plain_file("INNER.TXT")};
    EXPECT_EQ(run("\r"
                  "q"),
              1);
    EXPECT_TRUE(contains(grid(0), "SUB     .DIR")) << scripted::visible(grid(0));
    EXPECT_EQ(scripted::state().change_dir_calls, std::vector<std::string>{"SUB.DIR"});
    EXPECT_EQ(scripted::state().current_dir[2], "SUB.DIR");
    EXPECT_TRUE(contains(grid(1), "INNER   .TXT")) << scripted::visible(grid(1));
}

TEST_F(browser_directories, a_directory_that_is_gone_shows_the_same_listing_again) {
    scripted::machine& m = scripted::state();
    m.current_dir[2] = "";
    m.directories["C:\\"] = {dir("GONE"), plain_file("X.TXT")};
    EXPECT_EQ(run("\r"
                  "q"),
              1);
    EXPECT_EQ(scripted::state().change_dir_calls, std::vector<std::string>{"GONE"});
    EXPECT_EQ(scripted::state().current_dir[2], "");
    EXPECT_EQ(title(1), title(0));
    EXPECT_EQ(grid(1), grid(0));
    EXPECT_TRUE(starts_with(after_title(0), cell_bytes("GONE        ", 0x10, CELL_CURSOR, false, true) + next_pass()))
        << scripted::visible(after_title(0));
}

// The name handed to Change Current Directory, for each form of the
// directory's display name.
struct shown_directory {
    const char* what;
    const char* name12;
    uint8_t attr;
    const char* path;
};

class browser_enter_directory : public browser_commands, public ::testing::WithParamInterface<shown_directory> {};

const shown_directory SHOWN_DIRECTORIES[] = {
    {"plain_dotted", "SUB.DIR     ", ATTR_DIRECTORY, "SUB.DIR"},
    {"parent", "..          ", ATTR_DIRECTORY, ".."},
    {"itself", ".           ", ATTR_DIRECTORY, "."},
    {"full_length", "ABCDEFGH.IJK", ATTR_DIRECTORY, "ABCDEFGH.IJK"},
    {"hidden_padded", "SUB     .DIR", ATTR_DIRECTORY | ATTR_HIDDEN, "SUB.DIR"},
    {"hidden_without_extension", "SECRET      ", ATTR_DIRECTORY | ATTR_HIDDEN, "SECRET"},
    {"read_only_padded", "RO      .D  ", ATTR_DIRECTORY | ATTR_READ_ONLY, "RO.D"},
    {"system_padded", "SYS     .X  ", ATTR_DIRECTORY | ATTR_SYSTEM, "SYS.X"},
    {"all_three_padded", "ALL     .ABC", ATTR_DIRECTORY | ATTR_SYSTEM | ATTR_HIDDEN | ATTR_READ_ONLY, "ALL.ABC"},
};

TEST_P(browser_enter_directory, enter_directory_takes_the_name_from_either_form) {
    const shown_directory& c = GetParam();
    add(c.name12, c.attr);
    add("F       .TXT", 0);
    const std::string first = cursor_on(0);
    const std::string out = press("\r");
    EXPECT_FALSE(exited) << "browse should return to the refresh cycle";
    EXPECT_EQ(scripted::state().change_dir_calls, std::vector<std::string>{c.path});
    EXPECT_SAME_BYTES(first, out);
}

INSTANTIATE_TEST_SUITE_P(browser_commands, browser_enter_directory, ::testing::ValuesIn(SHOWN_DIRECTORIES),
                         [](const auto& info) { return std::string(info.param.what); });

// A directory whose name holds a blank cannot be named to DOS: Enter
// changes nothing, says so on the status line and stays in the listing.
TEST_F(browser_commands, enter_on_a_directory_with_a_blank_inside_stays) {
    add("A D         ", 0x10);
    add("A           ", 0x10);
    add("AD          ", 0x10);
    const std::string out = press(
        "\r"
        "q");
    EXPECT_TRUE(exited) << "q, not Enter, must end the listing";
    EXPECT_TRUE(scripted::state().change_dir_calls.empty());
    EXPECT_NE(out.find("\x1b[0;31mcommand incomplete......"), std::string::npos) << scripted::visible(out);
}

// ---- "p": the information line ----

TEST_F(browser_commands, p_twice_erases_then_writes_the_information_line_again) {
    add_files(3);
    const std::string out = press(
        "pp"
        "q");
    const std::string expected = cursor_on(0) + info_switch_bytes() + cell(0, CELL_CURSOR, false, false) +
                                 info_switch_bytes() + cursor_on(0);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
    EXPECT_EQ(show_info, 1);
}

TEST_F(browser_commands, p_redraws_the_entry_under_the_cursor) {
    add_files(7);
    const std::string out = press(
        "2"
        "6"
        "p"
        "p"
        "q");
    const std::string expected = cursor_on(0) + step(0, 5, DOWN) + step(5, 6, RIGHT) + info_switch_bytes() +
                                 cell(6, CELL_CURSOR, false, false) + info_switch_bytes() + cursor_on(6);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
}

TEST_F(browser_commands, p_bytes_written_out) {
    add("F       .TXT", 0);
    const std::string e = "\x1b";
    const std::string out = press(
        "p"
        "q");
    EXPECT_SAME_BYTES(cursor_on(0) + e + "[s" + e + "[H" + e + "[42C" + e + "[0;37m" + e + "[0m" + e + "[K" + e + "[u" +
                          e + "[s" + e + "[u" + e + "[s" + e + "[7;32mF       .TXT" + e + "[u" + quit_bytes(),
                      out);
}

TEST_F(browser_commands, with_the_information_line_off_moves_leave_line_1_alone) {
    add_files(3);
    const std::string out = press(
        "p"
        "6\r"
        "q");
    const std::string expected = cursor_on(0) + info_switch_bytes() + cell(0, CELL_CURSOR, false, false) +
                                 cell(0, CELL_PLAIN, false, false) + RIGHT + cell(1, CELL_CURSOR, false, false) +
                                 cell(1, CELL_SELECTED, true, false) + cell(1, CELL_PLAIN, true, false) + RIGHT +
                                 cell(2, CELL_CURSOR, false, false);
    EXPECT_SAME_BYTES(expected + quit_bytes(), out);
}

TEST_F(browser_commands, p_with_an_empty_listing_only_erases) {
    EXPECT_SAME_BYTES(info_switch_bytes() + quit_bytes(), press("p"
                                                                "q"));
    EXPECT_EQ(show_info, 0);
    EXPECT_SAME_BYTES(info_switch_bytes() + quit_bytes(), press("p"
                                                                "q"));
    EXPECT_EQ(show_info, 1);
}

TEST_F(browser_commands, the_information_line_stays_off_across_a_refresh) {
    scripted::state().directories["C:\\"] = {plain_file("A.TXT"), plain_file("B.TXT")};
    EXPECT_EQ(run("p"
                  "w\r"
                  "q"),
              1);
    EXPECT_SAME_BYTES(cell_bytes("A       .TXT", 0, CELL_CURSOR, false, false) + quit_bytes(), after_title(1));
}

// ---- "@": the about line ----

TEST_F(browser_commands, about_line_then_a_move) {
    add_files(3);
    const std::string out = press(
        "@"
        "6"
        "q");
    EXPECT_SAME_BYTES(cursor_on(0) + about_line() + step(0, 1, RIGHT) + quit_bytes(), out);
}

TEST_F(browser_commands, about_line_bytes_written_out) {
    const std::string e = "\x1b";
    EXPECT_SAME_BYTES(e + "[s" + e + "[H" + e + "[22B" + e + "[0m" + e + "[K" + e + "[7;37m" +
                          "\aTOVA ver 0.5 programed by @zeko(^_^;)(tova)" + e + "[u" + quit_bytes(),
                      press("@"
                            "q"));
}

// ---- "q": quitting ----

struct quit_case {
    const char* what;
    std::vector<std::string> args;
    std::string keys;
    std::string tail;
    size_t keys_read;
};

class browser_quit : public browser_commands, public ::testing::WithParamInterface<quit_case> {};

const std::string E = "\x1b";
const quit_case QUIT_CASES[] = {
    {"lower_q", {"tova"}, "q6", E + "[0;37m" + E + "[0m" + E + "[m" + E + "[2J", 1},
    {"upper_q", {"tova"}, "Q6", E + "[0;37m" + E + "[0m" + E + "[m" + E + "[2J", 1},
    {"end_of_input", {"tova"}, "", E + "[0;37m" + E + "[0m" + E + "[m" + E + "[2J", 0},
    {"monochrome", {"tova", "m"}, "q", E + "[0;0m" + E + "[0m" + E + "[m" + E + "[2J", 1},
    {"own_mode_sequence", {"tova", "c", "=8h"}, "q", E + "[0;37m" + E + "[=8h" + E + "[m" + E + "[2J", 1},
};

TEST_P(browser_quit, quit_bytes_and_status) {
    const quit_case& c = GetParam();
    scripted::state().directories["C:\\"] = {plain_file("A.TXT")};
    EXPECT_EQ(run(c.keys, c.args), 1);
    EXPECT_SAME_BYTES(cell_bytes("A       .TXT", 0, CELL_CURSOR, false, true) + c.tail, after_title(0));
    EXPECT_EQ(scripted::state().input_pos, c.keys_read);
}

INSTANTIATE_TEST_SUITE_P(browser_commands, browser_quit, ::testing::ValuesIn(QUIT_CASES),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
