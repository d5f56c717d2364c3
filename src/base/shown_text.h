// Text that came from a disk (a name, a volume label, a directory text) is
// written through here: a control byte in it would be obeyed by the console
// (a clear, a cursor move, under ANSI.SYS even a key reassigned), so each
// one shows as a visible substitute instead.
#pragma once
#include <stddef.h>

// '?' never belongs to a real DOS name (it is the wild card), so a name
// shown with it cannot be taken for another file's; every code page and
// every console shows it as it is.
constexpr char SHOWN_SUBSTITUTE = '?';

// A byte below 32, or 127 (DEL).
bool is_control_byte(char c);
bool holds_control_byte(const char* text, size_t length);

// Writes length bytes of text, every control byte as SHOWN_SUBSTITUTE.
void put_shown(const char* text, size_t length);
// The same for a zero-terminated text.
void put_shown_text(const char* text);
