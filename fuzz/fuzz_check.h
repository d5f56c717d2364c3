// How a fuzz target reports a broken property: the message, then abort(),
// which libFuzzer records as a crash with the input that caused it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void fuzz_fail(const char* property, const std::string& detail) {
    std::fprintf(stderr, "\nproperty broken: %s\n%s\n", property, detail.c_str());
    std::abort();
}

inline void fuzz_check(bool holds, const char* property) {
    if (!holds) fuzz_fail(property, std::string());
}

// The detail is made only when the property is broken: the checks run for
// every entry of every input.
template <typename detail_text>
void fuzz_check(bool holds, const char* property, detail_text detail) {
    if (!holds) fuzz_fail(property, detail());
}

// Bytes with escapes and controls spelled out, for the messages.
inline std::string fuzz_visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 27) {
            out += "\\e";
        } else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
