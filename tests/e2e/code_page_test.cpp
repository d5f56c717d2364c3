// Names in the DOS code page on the real terminal: the grid shows them as
// the characters they are, and a pattern typed in them finds them.
#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

class e2e_code_page : public tova_test {
protected:
    void start_in(const std::string& code_page) { start({}, {{"TOVA_CODEPAGE", code_page}}); }

    // Types a pattern at "w" and waits for the title that shows it.
    screen_grid list_with_pattern(const std::string& pattern) {
        key("w");
        answer_line("Wild card=", pattern);
        tova->wait_until([&](const screen_grid& g) { return g.text(1).find(">" + pattern) != std::string::npos; },
                         "the title with the typed pattern");
        return wait_first_screen();
    }
};

TEST_F(e2e_code_page, latin_names_show_in_850_and_are_found_by_typing_them) {
    dir.write("c/caf\xc3\xa9.txt", "1");
    dir.write("c/r\xc3\xa9sum\xc3\xa9.doc", "2");
    dir.write("c/na\xc3\xafve.md", "3");
    dir.write("c/plain.txt", "4");
    start_in("850");
    screen_grid s = wait_first_screen();
    // Each name in its cell, padded as DOS pads the base to eight.
    EXPECT_TRUE(s.contains("CAF\xc3\x89    .TXT")) << s.dump();
    EXPECT_TRUE(s.contains("R\xc3\x89SUM\xc3\x89  .DOC")) << s.dump();
    EXPECT_TRUE(s.contains("NA\xc3\x8fVE   .MD")) << s.dump();
    EXPECT_FALSE(s.contains("~")) << s.dump();

    // Typed in lower case, the letters fold as the code page folds them.
    s = list_with_pattern("caf\xc3\xa9.*");
    EXPECT_TRUE(s.contains("CAF\xc3\x89    .TXT")) << s.dump();
    EXPECT_FALSE(s.contains("PLAIN")) << s.dump();
    EXPECT_FALSE(s.contains(".DOC")) << s.dump();
    s = list_with_pattern("NA\xc3\x8fVE.MD");
    EXPECT_TRUE(s.contains("NA\xc3\x8fVE   .MD")) << s.dump();
    EXPECT_FALSE(s.contains("CAF")) << s.dump();
}

TEST_F(e2e_code_page, a_double_byte_name_shows_in_932_and_question_marks_match_its_characters) {
    dir.write("c/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "1");
    dir.write("c/\xe6\x97\xa5\xe6\x9c\xac.txt", "2");
    dir.write("c/plain.txt", "3");
    start_in("932");
    screen_grid s = wait_first_screen();
    // Three characters of two columns each, then the blanks to eight.
    EXPECT_TRUE(s.contains("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e  .TXT")) << s.dump();
    EXPECT_TRUE(s.contains("\xe6\x97\xa5\xe6\x9c\xac    .TXT")) << s.dump();

    // One "?" stands for one double-byte character.
    s = list_with_pattern("\xe6\x97\xa5\xe6\x9c\xac?.TXT");
    EXPECT_TRUE(s.contains("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e  .TXT")) << s.dump();
    EXPECT_TRUE(s.contains("\xe6\x97\xa5\xe6\x9c\xac    .TXT")) << s.dump();
    EXPECT_FALSE(s.contains("PLAIN")) << s.dump();
    s = list_with_pattern("??.txt");
    EXPECT_TRUE(s.contains("\xe6\x97\xa5\xe6\x9c\xac    .TXT")) << s.dump();
    EXPECT_FALSE(s.contains("\xe8\xaa\x9e")) << s.dump();
    EXPECT_FALSE(s.contains("PLAIN")) << s.dump();

    // Painted again from the shadow, which holds the code-page bytes.
    tova->resize(60, 20);
    tova->wait_until([](const screen_grid& g) { return g.text(1).find("Please make the window") == 0; },
                     "the line asking for a larger window");
    tova->resize(80, 25);
    s = tova->wait_until([](const screen_grid& g) { return g.contains("\xe6\x97\xa5\xe6\x9c\xac    .TXT"); },
                         "the screen painted again with its double-byte name");
    EXPECT_TRUE(s.contains("TOVA @0.5C:\\>??.txt")) << s.dump();
}

}  // namespace
}  // namespace e2e
