/*
 * Turns the bytes a terminal sends after ESC into PC scan codes. The decoder looks at the second
 * byte to pick the CSI or SS3 parser, and both end in the same letter table, while CSI forms
 * ending in a tilde go through a number table. No state is kept between calls, so a caller passes
 * the whole sequence from ESC again as it grows. The Alt lookup stands apart: it takes the single
 * byte after ESC and searches its own table.
 */
#include "key_sequences.h"

namespace key_sequences {
namespace {

// F1 to F10 must stay consecutive from SCAN_F1, since the decoders add offsets to it: F3 is 59 + 2
// = 61.
enum : uint8_t {
    SCAN_F1 = 59,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PGUP = 73,
    SCAN_LEFT = 75,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PGDN = 81,
    SCAN_INS = 82,
    SCAN_DEL = 83,
};

constexpr decoded PARTIAL{verdict::PARTIAL, 0};
constexpr decoded UNKNOWN{verdict::UNKNOWN, 0};

decoded key(uint8_t scan) { return {verdict::KEY, scan}; }

// The final letter shared by the CSI and SS3 forms.
decoded by_letter(uint8_t letter) {
    switch (letter) {
        case 'A': return key(SCAN_UP);
        case 'B': return key(SCAN_DOWN);
        case 'C': return key(SCAN_RIGHT);
        case 'D': return key(SCAN_LEFT);
        case 'H': return key(SCAN_HOME);
        case 'F': return key(SCAN_END);
        case 'P': return key(SCAN_F1);
        case 'Q': return key(SCAN_F1 + 1);
        case 'R': return key(SCAN_F1 + 2);
        case 'S': return key(SCAN_F1 + 3);
        default: return UNKNOWN;
    }
}

// "\e[n~": the VT220 numbers, with rxvt's 7 and 8 for Home and End.
decoded by_number(unsigned number) {
    switch (number) {
        case 1:
        case 7: return key(SCAN_HOME);
        case 2: return key(SCAN_INS);
        case 3: return key(SCAN_DEL);
        case 4:
        case 8: return key(SCAN_END);
        case 5: return key(SCAN_PGUP);
        case 6: return key(SCAN_PGDN);
        default: break;
    }
    // The numbers skip 16, so there are two runs: 15 gives 59 + 4 = 63 (F5) and 17 gives 59 + 5 +
    // 0 = 64 (F6). 16 and anything above 21 are UNKNOWN.
    if (number >= 11 && number <= 15) return key(static_cast<uint8_t>(SCAN_F1 + number - 11));
    if (number >= 17 && number <= 21) return key(static_cast<uint8_t>(SCAN_F1 + 5 + number - 17));
    return UNKNOWN;
}

bool is_parameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

decoded decode_csi(const uint8_t* bytes, size_t length) {
    // bytes[0] is ESC, bytes[1] '['.
    if (length == 2) return PARTIAL;
    // Tested before the general parse, because '[' is itself in the final-byte range and "\e[["
    // would otherwise end there as UNKNOWN.
    if (bytes[2] == '[') {
        if (length == 3) return PARTIAL;
        if (bytes[3] >= 'A' && bytes[3] <= 'E') return key(static_cast<uint8_t>(SCAN_F1 + bytes[3] - 'A'));
        return UNKNOWN;
    }
    size_t i = 2;
    while (i < length && is_parameter(bytes[i])) ++i;
    bool has_intermediate = false;
    while (i < length && is_intermediate(bytes[i])) {
        has_intermediate = true;
        ++i;
    }
    // Still no final byte: wait for more, but give up at MAX_LENGTH so that a caller is not kept
    // waiting without end.
    if (i == length) return length < MAX_LENGTH ? PARTIAL : UNKNOWN;
    // The final byte must also be the last one given; a key followed by further bytes in the same
    // buffer is UNKNOWN.
    if (!is_final(bytes[i]) || i + 1 != length) return UNKNOWN;
    uint8_t final_byte = bytes[i];
    // Private parameters ("\e[?..", "\e[>..") are terminal reports, no keys.
    if (has_intermediate || (is_parameter(bytes[2]) && bytes[2] >= 0x3C)) return UNKNOWN;
    unsigned number = 0;
    bool has_number = false;
    // Reads the first parameter only, stopping at ';', so "\e[5;5~" yields 5, Page Up.
    for (size_t j = 2; j < i && bytes[j] >= '0' && bytes[j] <= '9'; ++j) {
        number = number * 10 + (bytes[j] - '0');
        has_number = true;
        // Stops long digit runs before the unsigned value can wrap round to a known key's number.
        if (number > 1000) return UNKNOWN;
    }
    if (final_byte == '~') return has_number ? by_number(number) : UNKNOWN;
    // "\e[1;5A" is Ctrl-Up: the modifier is dropped, the key kept.
    if (has_number && number != 1) return UNKNOWN;
    return by_letter(final_byte);
}

decoded decode_ss3(const uint8_t* bytes, size_t length) {
    // bytes[0] is ESC, bytes[1] 'O'; some terminals put a modifier between.
    size_t i = 2;
    while (i < length && is_parameter(bytes[i])) ++i;
    if (i == length) return length < MAX_LENGTH ? PARTIAL : UNKNOWN;
    if (i + 1 != length) return UNKNOWN;
    return by_letter(bytes[i]);
}

// The keys of the US layout in scan-code order of their rows, each with its
// shifted form: what Alt gives for them on the PC.
struct alt_key {
    char plain;
    char shifted;
    uint8_t scan;
};

constexpr alt_key ALT_KEYS[] = {
    {'1', '!', 120},   {'2', '@', 121},    {'3', '#', 122}, {'4', '$', 123}, {'5', '%', 124}, {'6', '^', 125},
    {'7', '&', 126},   {'8', '*', 127},    {'9', '(', 128}, {'0', ')', 129}, {'-', '_', 130}, {'=', '+', 131},
    {'q', 'Q', 16},    {'w', 'W', 17},     {'e', 'E', 18},  {'r', 'R', 19},  {'t', 'T', 20},  {'y', 'Y', 21},
    {'u', 'U', 22},    {'i', 'I', 23},     {'o', 'O', 24},  {'p', 'P', 25},  {'[', '{', 26},  {']', '}', 27},
    {'a', 'A', 30},    {'s', 'S', 31},     {'d', 'D', 32},  {'f', 'F', 33},  {'g', 'G', 34},  {'h', 'H', 35},
    {'j', 'J', 36},    {'k', 'K', 37},     {'l', 'L', 38},  {';', ':', 39},  {'\'', '"', 40}, {'`', '~', 41},
    {'\\', '|', 43},   {'z', 'Z', 44},     {'x', 'X', 45},  {'c', 'C', 46},  {'v', 'V', 47},  {'b', 'B', 48},
    {'n', 'N', 49},    {'m', 'M', 50},     {',', '<', 51},  {'.', '>', 52},  {'/', '?', 53},  {'\r', '\n', 28},
    {'\t', '\t', 165}, {'\x7f', '\b', 14},
};

}  // namespace

// Returning 0 for no match is unambiguous, as no table entry has scan code 0.
uint8_t alt_scan(uint8_t byte) {
    for (const alt_key& k : ALT_KEYS) {
        if (byte == static_cast<uint8_t>(k.plain) || byte == static_cast<uint8_t>(k.shifted)) return k.scan;
    }
    return 0;
}

decoded decode(const uint8_t* bytes, size_t length) {
    // A lone ESC may be the Esc key or the start of a sequence; the bytes alone cannot tell, so
    // the caller has to settle it.
    if (length < 2) return PARTIAL;
    if (bytes[1] == '[') return decode_csi(bytes, length);
    if (bytes[1] == 'O') return decode_ss3(bytes, length);
    return {verdict::NOT_SEQUENCE, 0};
}

}  // namespace key_sequences
