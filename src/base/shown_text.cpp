#include "base/shown_text.h"

#include "base/text.h"
#include "dos/dos.h"

bool is_control_byte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

bool holds_control_byte(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (is_control_byte(text[i])) return true;
    }
    return false;
}

void put_shown(const char* text, size_t length) {
    // The usual text has no control byte and goes out in one write.
    if (!holds_control_byte(text, length)) {
        dos_write(text, length);
        return;
    }
    char piece[32];
    while (length > 0) {
        const size_t n = length < sizeof piece ? length : sizeof piece;
        for (size_t i = 0; i < n; ++i) piece[i] = is_control_byte(text[i]) ? SHOWN_SUBSTITUTE : text[i];
        dos_write(piece, n);
        text += n;
        length -= n;
    }
}

void put_shown_text(const char* text) { put_shown(text, text_length(text)); }
