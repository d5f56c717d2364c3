// The escape sequences a host terminal sends for its cursor and function
// keys, and the PC scan codes they stand for.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace key_sequences {

constexpr uint8_t ESC = 27;
// No sequence a key sends is longer; a longer one is not a key.
constexpr size_t MAX_LENGTH = 16;

enum class verdict {
    PARTIAL,       // a key's sequence may still be arriving
    KEY,           // a known key: scan holds its scan code
    UNKNOWN,       // a complete sequence of no key we know: dropped
    NOT_SEQUENCE,  // ESC then a byte that starts no sequence: ESC was a key
};

struct decoded {
    verdict kind;
    uint8_t scan;
};

// bytes[0] is ESC; length counts it. Accepts the CSI forms ("\e[A",
// "\e[5~", "\e[15~", "\e[1;5A" with modifiers ignored), the SS3 forms
// ("\eOA", "\eOP") and the Linux console's F1 to F5 ("\e[[A" .. "\e[[E").
decoded decode(const uint8_t* bytes, size_t length);

// The PC's scan code for Alt and the key that sends this byte after ESC
// (letters of either case, digits, the punctuation keys, Enter, Tab and
// Backspace); 0 when the PC has no Alt code for it.
uint8_t alt_scan(uint8_t byte);

}  // namespace key_sequences
