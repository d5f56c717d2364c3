/*
 * Turns each byte into itself or an escape in a single pass; doubling the backslash keeps a
 * literal one from looking like an escape.
 */
#include "support/visible.h"

#include <cstdio>

namespace support {

std::string visible(const std::string& bytes) {
    std::string text;
    // Unsigned, or a high byte could turn negative and print wrongly; 0xE9 gives \xE9.
    for (unsigned char c : bytes) {
        switch (c) {
            case 27: text += "\\e"; break;
            case '\r': text += "\\r"; break;
            case '\n': text += "\\n\n"; break;
            case '\a': text += "\\a"; break;
            case '\\': text += "\\\\"; break;
            default:
                if (c < 32 || c >= 127) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    text += hex;
                } else {
                    text += static_cast<char>(c);
                }
        }
    }
    return text;
}

}  // namespace support
