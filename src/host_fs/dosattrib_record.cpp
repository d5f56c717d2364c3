// Samba's record: a zero-terminated hex text, padding to an even offset,
// the version twice (as a 16-bit number and as the union's level), padding
// to a multiple of four, then the version's body. In every body the
// attribute word is at offset 4 (after the valid flags or the flags word),
// except version 1 where it comes first. Versions 3 to 5 have valid flags
// whose bit 0 is meant to say whether the attribute word holds anything;
// smbd reads the word whatever they say, and so does this, so that both
// show the same attributes.
#include "host_fs/dosattrib_record.h"

#include <cstdio>
#include <cstdlib>

namespace host_fs {
namespace {

constexpr uint32_t DOS_BITS = 0x37;  // read-only, hidden, system, directory, archive
constexpr uint32_t VALID_ATTRIB = 0x1;
constexpr uint32_t VALID_CREATE_TIME = 0x10;

struct record {
    std::string_view hex;  // without its zero byte
    uint16_t version = 0;
    std::string_view body;  // from the 4-aligned start to the end
};

// Smallest body of each version: its fixed fields.
size_t body_size(uint16_t version) {
    switch (version) {
        case 1: return 40;
        case 2: return 53;  // fixed fields and at least the name's zero byte
        case 3: return 44;
        case 4: return 24;
        case 5: return 16;
        default: return 0;
    }
}

uint32_t load32(std::string_view at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(at[static_cast<size_t>(i)]);
    return v;
}

void store32(std::string& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

size_t attrib_offset(uint16_t version) { return version == 1 ? 0 : 4; }
bool has_valid_flags(uint16_t version) { return version >= 3; }

std::optional<uint32_t> hex_bits(std::string_view hex) {
    if (hex.empty() || hex.size() > 16) return std::nullopt;
    char text[17] = {};
    hex.copy(text, hex.size());
    char* end = nullptr;
    const unsigned long bits = std::strtoul(text, &end, 16);
    if (end == text) return std::nullopt;
    return static_cast<uint32_t>(bits);
}

std::string hex_text(uint32_t bits) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%x", bits);
    return std::string(text, static_cast<size_t>(n));
}

// Splits a value that holds more than its hex text into a record; nothing
// when it is plain text or not a record this knows.
std::optional<record> parse_record(std::string_view value) {
    const size_t zero = value.find('\0');
    if (zero == std::string_view::npos || zero + 1 == value.size()) return std::nullopt;
    record r;
    r.hex = value.substr(0, zero);
    size_t at = (zero + 2) & ~size_t{1};
    if (at + 4 > value.size()) return std::nullopt;
    r.version = static_cast<uint16_t>(static_cast<uint8_t>(value[at]) | (static_cast<uint8_t>(value[at + 1]) << 8));
    const uint16_t level = static_cast<uint16_t>(static_cast<uint8_t>(value[at + 2]) |
                                                 (static_cast<uint8_t>(value[at + 3]) << 8));
    if (level != r.version || body_size(r.version) == 0) return std::nullopt;
    at = (at + 4 + 3) & ~size_t{3};
    if (at > value.size() || value.size() - at < body_size(r.version)) return std::nullopt;
    r.body = value.substr(at);
    return r;
}

bool is_record_shaped(std::string_view value) {
    const size_t zero = value.find('\0');
    return zero != std::string_view::npos && zero + 1 < value.size();
}

}  // namespace

std::optional<uint32_t> dosattrib_bits(std::string_view value) {
    const std::optional<record> r = parse_record(value);
    if (!r) {
        // A record smbd cannot read (cut short, of a version it does not
        // know) gives its clients no bits, whatever its text says.
        if (is_record_shaped(value)) return 0;
        const size_t zero = value.find('\0');
        return hex_bits(value.substr(0, zero));
    }
    return load32(r->body.substr(attrib_offset(r->version)));
}

std::optional<std::string> dosattrib_with_bits(std::string_view value, uint8_t bits) {
    const std::optional<record> r = parse_record(value);
    if (!r) {
        if (is_record_shaped(value)) return std::nullopt;
        const bool closed = !value.empty() && value.back() == '\0';
        const uint32_t old = hex_bits(value.substr(0, closed ? value.size() - 1 : value.size())).value_or(0);
        std::string text = hex_text((old & ~DOS_BITS) | (bits & DOS_BITS));
        if (closed) text += '\0';
        return text;
    }
    std::string body(r->body);
    const size_t at = attrib_offset(r->version);
    const uint32_t old = load32(body.substr(at));
    const uint32_t updated = (old & ~DOS_BITS) | (bits & DOS_BITS);
    store32(body, at, updated);
    if (has_valid_flags(r->version)) store32(body, 0, load32(body) | VALID_ATTRIB);
    // The text, where the record has one, says the same; its length moves
    // the padding, so the record is laid out again.
    std::string out = r->hex.empty() ? std::string() : hex_text(updated);
    out += '\0';
    out.resize((out.size() + 1) & ~size_t{1}, '\0');
    out += static_cast<char>(r->version & 0xFF);
    out += static_cast<char>(r->version >> 8);
    out += static_cast<char>(r->version & 0xFF);
    out += static_cast<char>(r->version >> 8);
    out.resize((out.size() + 3) & ~size_t{3}, '\0');
    out += body;
    return out;
}

std::string dosattrib_record_v5(uint8_t bits, uint64_t nt_create_time) {
    // No hex text (its zero byte alone), padding, the version twice, then
    // the valid flags, the word and the time.
    std::string out("\0\0\x05\0\x05\0\0\0", 8);
    out.resize(8 + body_size(5), '\0');
    store32(out, 8, VALID_ATTRIB | VALID_CREATE_TIME);
    store32(out, 12, bits & DOS_BITS);
    store32(out, 16, static_cast<uint32_t>(nt_create_time));
    store32(out, 20, static_cast<uint32_t>(nt_create_time >> 32));
    return out;
}

}  // namespace host_fs
