// The host name of the entry under the cursor on the status line of the
// real tova in a terminal.
#include "e2e/tova_fixture.h"

namespace e2e {
namespace {

constexpr int STATUS_LINE = 23;

class e2e_host_name : public tova_test {
protected:
    // ".", "..", then the files by host name: the escape name, the alias,
    // the natural name.
    void start_in_names() {
        dir.make_dir("c/names");
        dir.make_file("c/names/evil\x1b[2Jred.txt", 1, utc(2001, 6, 15, 10, 20, 30));
        dir.make_file("c/names/invoice-2026-11.csv", 2, utc(2001, 6, 15, 10, 20, 30));
        dir.make_file("c/names/readme.txt", 3, utc(2001, 6, 15, 10, 20, 30));
        start({}, {}, dir.path("c/names"));
        wait_first_screen();
    }

    screen_grid wait_status(const std::string& text) {
        return tova->wait_until([&](const screen_grid& s) { return s.text(STATUS_LINE).rfind(text, 0) == 0; },
                                "line 23 beginning with " + text);
    }
};

TEST_F(e2e_host_name, an_alias_shows_its_host_name_and_a_natural_name_erases_it) {
    start_in_names();
    key("666");
    screen_grid s = wait_status("invoice-2026-11.csv ");
    EXPECT_EQ(s.text(STATUS_LINE), "invoice-2026-11.csv" + std::string(80 - 19, ' ')) << s.dump();
    EXPECT_EQ(s.text(cell_line(3), cell_column(3), 6), "INVOI~") << s.dump();
    key("6");
    wait_cursor_on(4, "README  .TXT", GREEN);
    s = tova->wait_until([](const screen_grid& g) { return g.text(STATUS_LINE) == std::string(80, ' '); },
                         "line 23 erased on the natural name");
    // Back on the alias, then "p" takes the host name away with the
    // information line.
    key("4");
    wait_status("invoice-2026-11.csv ");
    key("p");
    s = tova->wait_until([](const screen_grid& g) { return g.text(STATUS_LINE) == std::string(80, ' '); },
                         "line 23 erased with the information line");
    EXPECT_EQ(s.text(1).find("2001-06-15"), std::string::npos) << s.dump();
    key("p");
    wait_status("invoice-2026-11.csv ");
}

TEST_F(e2e_host_name, control_bytes_of_a_host_name_are_shown_as_question_marks) {
    start_in_names();
    key("66");
    const screen_grid s = wait_status("evil?[2Jred.txt ");
    EXPECT_NE(s.find_line("README  .TXT"), 0) << "the screen was not cleared: " << s.dump();
}

// In the code page (850, the default) a name beyond ASCII that spells a
// DOS name there is a natural name and shows nothing; an alias shows its
// host name with its own characters, as the console speaks the code page.
TEST_F(e2e_host_name, names_beyond_ascii_are_told_in_the_code_page) {
    dir.make_dir("c/names");
    dir.make_file("c/names/caf\xc3\xa9.txt", 1, utc(2001, 6, 15, 10, 20, 30));
    dir.make_file(
        "c/names/\xc3\x84rger \xc3\xbc"
        "ber alles.txt",
        2, utc(2001, 6, 15, 10, 20, 30));
    start({}, {{"TOVA_CODEPAGE", "850"}}, dir.path("c/names"));
    wait_first_screen();
    key("66");
    wait_cursor_on(2, "CAF\xc3\x89    .TXT", GREEN);
    screen_grid s = tova->wait_until([](const screen_grid& g) { return g.text(STATUS_LINE) == std::string(80, ' '); },
                                     "line 23 empty on a natural name beyond ASCII");
    key("6");
    s = wait_status(
        "\xc3\x84rger \xc3\xbc"
        "ber alles.txt ");
    EXPECT_EQ(s.text(STATUS_LINE).find("\xc3\x83"), std::string::npos)
        << "the host name went out twice converted: " << s.dump();
}

}  // namespace
}  // namespace e2e
