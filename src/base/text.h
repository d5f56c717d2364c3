// Small text and memory helpers for the core, which has no C library, and
// the one way the core writes to the console.
#pragma once
#include <stddef.h>
#include <stdint.h>

size_t text_length(const char* text);
// Copies at most capacity - 1 characters and always ends with a zero.
void text_copy(char* target, const char* source, size_t capacity);
// Appends to the text in target, bounded the same way.
void text_append(char* target, const char* source, size_t capacity);
// Compares as unsigned bytes: negative, zero or positive.
int text_compare(const char* a, const char* b);
void memory_fill(void* target, uint8_t value, size_t length);

// Writes a text as it stands.
void put_raw(const char* text);
// Writes exactly width bytes: a fixed-width field such as a listed name,
// whose blanks and any zero inside count.
void put_field(const char* field, size_t width);
// Writes a text in which every "\n" is a line end (CR LF on the console).
void put_text(const char* text);
void put_line(const char* text);  // the text, then a line end
void put_line_end();
