// The DOS code page names are spelt in: host names are UTF-8, DOS names
// bytes of the code page (one byte a character, or two for a double-byte
// character of a code page such as 932). Chosen once at start; until then,
// and with "ascii", only ASCII characters exist on the DOS side.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host_fs {

// Chooses the code page: "ascii", a number ("850") or "CPnnn", any that is
// built in (code_page_tables.h). Opens no file. False, leaving the choice
// as it was, for any other text.
bool use_code_page(std::string_view name);
// The code page TOVA_CODEPAGE names, 850 when it is not set. False with
// the one line that refuses it when it names none.
bool code_page_from_environment(std::string* refusal);
// Whether characters beyond ASCII exist on the DOS side. Asked for every
// name of a directory, so the answer is read in place.
extern bool code_page_chosen;
inline bool code_page_active() { return code_page_chosen; }

// Whether the code page has double-byte characters, and whether a byte
// starts one.
bool code_page_has_double_bytes();
bool is_lead_byte(unsigned char byte);
// Bytes of the DOS character that starts at text[at]: 2 for a lead byte
// followed by another, else 1. Every byte of every name is asked, so ASCII
// is answered here.
inline size_t dos_char_size(std::string_view text, size_t at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    return byte >= 0x80 && at + 1 < text.size() && is_lead_byte(byte) ? 2 : 1;
}
// A DOS byte in upper case, as the code page folds it (ASCII letters and
// the single-byte letters that have an upper case in the code page).
char upper_dos_byte(char byte);

// The code-page bytes of one Unicode character, upper-cased first when
// `upper`; 0 when the code page has none, or none that may stand in a name
// (a control, a blank, a double-byte character whose second byte a path or
// a command would read as a separator).
size_t name_char_bytes(char32_t code, bool upper, char* out);
// Reads one UTF-8 character from text[*at] on; U+FFFFFFFF for a byte that
// starts none, which is then passed over alone.
constexpr char32_t NOT_UTF8 = 0xFFFFFFFFu;
char32_t next_utf8(std::string_view text, size_t* at);
// Appends the UTF-8 form of a character.
void append_utf8(char32_t code, std::string* out);

// DOS text as UTF-8 for the host: ASCII as it is, each character of the
// code page as its Unicode character, a byte that is none (or a control
// character of the terminal's) as U+FFFD, which reads back as none.
std::string utf8_from_dos(std::string_view dos);
// UTF-8 text as DOS bytes: ASCII as it is, each other character as its
// code-page bytes; false when a character has none (it is then dropped).
bool dos_from_utf8(std::string_view utf8, std::string* out);

// The host name a new entry named by a DOS name takes: its characters in
// lower case, as UTF-8 (ASCII letters alone with no code page).
std::string host_name_for_new(std::string_view dos_name);

// The text a host name is named from: each character beyond ASCII
// upper-cased into its code-page bytes, one the code page lacks (or a byte
// that starts no UTF-8 character) as NO_NAME_BYTE, ASCII as it stands.
// False, leaving out alone, when the name is all ASCII or no code page is
// chosen: it is named from its own bytes.
constexpr char NO_NAME_BYTE = '\x01';
bool name_in_code_page(std::string_view host_name, std::string* out);

// DOS bytes turned into UTF-8 for a terminal, piece by piece as they are
// written: a lead byte at the end of one piece waits for the next. Given
// the columns the terminal draws a character in (below 1 for none), each
// character takes on the terminal the columns it takes on DOS's screen (a
// double-byte one two), so that cells and cursor moves agree. out must
// hold 3 bytes for each byte in (and 3 more for a waiting one).
struct console_decoder {
    int (*columns)(char32_t) = nullptr;
    unsigned char waiting = 0;
    size_t owed = 0;  // columns the terminal is behind DOS's screen
    size_t decode(const char* in, size_t size, char* out);
};

}  // namespace host_fs
