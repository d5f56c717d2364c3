// A host's text made safe and fit to be shown on a terminal line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The text as a terminal may be handed it: each control character (C0, DEL
// and C1), each invisible mark that reorders or hides text, each character
// the terminal cannot show and each byte that is not part of well-formed
// UTF-8 as "?"; cut before the character that would
// make it wider than columns (a wide character counting two, as wcwidth
// counts) or longer than max_bytes.
std::string terminal_text(std::string_view bytes, size_t columns, size_t max_bytes);

// Columns a text that terminal_text gave takes on the terminal.
size_t terminal_width(std::string_view shown);
// Columns one character takes on the terminal; below 1 for one that is not
// shown as it is (a control, an invisible mark, a combining one).
int character_columns(char32_t c);

// Loads what terminal_text measures widths by (the C.UTF-8 locale) now, at
// start, rather than at the first name shown: a program's memory is then
// all taken before its first screen.
void terminal_text_start();

}  // namespace host
