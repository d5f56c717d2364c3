// A small ANSI terminal, enough of ECMA-48 to follow what Tova writes:
// printing, CR, LF, relative and absolute cursor moves, save and restore,
// erase (the whole clear homes the cursor, as DOS's console does) and
// the attribute sequences. The fuzzers use it to see where the
// console cursor stands and what each cell shows, as a user would.
#pragma once
#include <string>

struct screen_cell {
    char ch = ' ';
    bool reverse = false;
};

struct screen_model {
    static constexpr int LINES = 25;
    static constexpr int COLUMNS = 80;

    screen_cell cells[LINES][COLUMNS];
    // The cursor, counted from 1 as the escape sequences count.
    int line = 1;
    int column = 1;
    int saved_line = 1;
    int saved_column = 1;
    bool wrap_pending = false;
    bool reverse = false;

    void feed(const std::string& bytes);
    std::string text(int at_line, int at_column, int length) const;
    const screen_cell& at(int at_line, int at_column) const;
};
