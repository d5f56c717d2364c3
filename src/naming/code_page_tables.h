// The code pages built into the program: each one's characters and their
// bytes, made when the program is built from the C library's converter
// (tools/code_page_tables), so that choosing one at start opens no file.
// Plain data: no I/O and no system header.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host_fs {

// A character and the bytes names spell it with: one byte, or
// lead << 8 | trail. Where a code page spells a character in two ways,
// the way the converter writes it.
struct code_page_spelling {
    char32_t code;
    uint16_t bytes;
};

// The second bytes of a double-byte character run from 0x40 to 0xFF.
constexpr unsigned FIRST_TRAIL = 0x40;
constexpr unsigned ROW_SIZE = 0x100 - FIRST_TRAIL;
constexpr uint8_t NO_ROW = 0xFF;

struct code_page_table {
    const char* number;  // as TOVA_CODEPAGE names it without "CP": "850", "037"
    // For each byte from 0x80 on: its character alone, 0 for none (and
    // for a lead byte); the bytes below are ASCII.
    const char32_t* high;
    // For each byte from 0x80 on: the row of `pairs` it leads, NO_ROW
    // for a byte that starts no double-byte character.
    const uint8_t* rows;
    // Rows of ROW_SIZE characters, one for each second byte from
    // FIRST_TRAIL on: the character of the pair, 0 for none.
    const char32_t* pairs;
    // Every character beyond ASCII the code page has, in the order of
    // their codes.
    const code_page_spelling* spellings;
    size_t spelling_count;
};

extern const code_page_table CODE_PAGE_TABLES[];
extern const size_t CODE_PAGE_TABLE_COUNT;

}  // namespace host_fs
