// user.DOSATTRIB values in the forms Samba and Wine write, read and changed
// byte for byte.
#include "host_fs/dosattrib_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Samba's record laid out field by field: the hex text and its zero byte,
// padding to 2, the version and the union's level, padding to 4, the body.
struct record_bytes {
    std::string bytes;
    void u16(uint16_t v) { bytes += {char(v & 0xFF), char(v >> 8)}; }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += char((v >> (8 * i)) & 0xFF);
    }
    void u64(uint64_t v) {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    void pad(size_t to) {
        while (bytes.size() % to) bytes += '\0';
    }
};

constexpr uint64_t CREATED = 0x01bf53eb256d4000;  // 2000-01-01 as an NTTIME

// A record of the version holding `attrib` (valid flags `valid` for
// versions 3 to 5), every other field filled so that a shift shows.
std::string record(uint16_t version, const std::string& hex, uint32_t attrib, uint32_t valid = 0x11) {
    record_bytes r;
    r.bytes = hex;
    r.bytes += '\0';
    r.pad(2);
    r.u16(version);
    r.u16(version);
    r.pad(4);
    switch (version) {
        case 1:  // attrib, ea_size, size, alloc_size, create_time, change_time
            r.u32(attrib), r.u32(7), r.u64(1000), r.u64(4096), r.u64(CREATED), r.u64(CREATED + 1);
            break;
        case 2:  // flags, then as 1, write_time, a zero-terminated name
            r.u32(1), r.u32(attrib), r.u32(7), r.u64(1000), r.u64(4096), r.u64(CREATED), r.u64(CREATED + 1);
            r.u64(CREATED + 2);
            r.bytes += std::string("name\0", 5);
            break;
        case 3:  // valid_flags, then as 1
            r.u32(valid), r.u32(attrib), r.u32(7), r.u64(1000), r.u64(4096), r.u64(CREATED), r.u64(CREATED + 1);
            break;
        case 4:  // valid_flags, attrib, itime, create_time
            r.u32(valid), r.u32(attrib), r.u64(CREATED + 3), r.u64(CREATED);
            break;
        case 5:  // valid_flags, attrib, create_time
            r.u32(valid), r.u32(attrib), r.u64(CREATED);
            break;
    }
    return r.bytes;
}

TEST(dosattrib_record, the_version_5_record_samba_writes_is_as_measured) {
    const std::string measured(
        "\x00\x00\x05\x00\x05\x00\x00\x00\x11\x00\x00\x00\x02\x00\x00\x00"
        "\x00\x40\x6d\x25\xeb\x53\xbf\x01",
        24);
    EXPECT_EQ(record(5, "", 0x02), measured);
    EXPECT_EQ(host_fs::dosattrib_bits(measured), 0x02u);
    EXPECT_EQ(host_fs::dosattrib_record_v5(0x02, CREATED), measured);
}

TEST(dosattrib_record, the_hex_text_is_read_with_or_without_its_zero_byte) {
    struct row {
        std::string value;
        std::optional<uint32_t> bits;
    };
    for (const row& r : {row{"0x22", 0x22}, row{std::string("0x22\0", 5), 0x22}, row{"0x2", 0x02}, row{"22", 0x22},
                         row{"", std::nullopt}, row{"junk", std::nullopt}, row{std::string("\0", 1), std::nullopt}}) {
        EXPECT_EQ(host_fs::dosattrib_bits(r.value), r.bits) << r.value;
    }
}

TEST(dosattrib_record, every_version_is_read_and_changed_in_its_own_form) {
    struct row {
        uint16_t version;
        std::string hex;  // as Samba writes it for that version
    };
    for (const row& r : {row{1, "0x22"}, row{2, "0x22"}, row{3, "0x22"}, row{4, ""}, row{5, ""}, row{3, "0x2"}}) {
        SCOPED_TRACE(r.version);
        const std::string old = record(r.version, r.hex, r.hex == "0x2" ? 0x02 : 0x22);
        EXPECT_EQ(host_fs::dosattrib_bits(old), r.hex == "0x2" ? 0x02u : 0x22u);
        // Hidden and archive become system: the body keeps every other
        // field, the text (where there is one) says the same, and a longer
        // text moves the padding.
        const std::optional<std::string> changed = host_fs::dosattrib_with_bits(old, 0x04);
        ASSERT_TRUE(changed);
        EXPECT_EQ(*changed, record(r.version, r.hex.empty() ? "" : "0x4", 0x04));
        EXPECT_EQ(host_fs::dosattrib_bits(*changed), 0x04u);
    }
}

TEST(dosattrib_record, bits_beyond_the_dos_byte_are_kept) {
    // Samba keeps such bits as offline (0x1000) or not indexed (0x2000).
    const std::optional<std::string> record_changed = host_fs::dosattrib_with_bits(record(5, "", 0x3022), 0x01);
    ASSERT_TRUE(record_changed);
    EXPECT_EQ(*record_changed, record(5, "", 0x3001));
    EXPECT_EQ(host_fs::dosattrib_with_bits("0x1020", 0x02), "0x1002");
}

// smbd reads the attribute word of versions 3 to 5 whatever the valid flags
// say; a change keeps the bits beyond the DOS byte and marks the word valid.
TEST(dosattrib_record, the_word_counts_whatever_the_valid_flags_say) {
    for (uint16_t version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        const std::string hex = version == 3 ? "0x1021" : "";
        const std::string created_only = record(version, hex, 0x1021, 0x10);
        EXPECT_EQ(host_fs::dosattrib_bits(created_only), 0x1021u);
        const std::optional<std::string> changed = host_fs::dosattrib_with_bits(created_only, 0x02);
        ASSERT_TRUE(changed);
        EXPECT_EQ(*changed, record(version, version == 3 ? "0x1002" : "", 0x1002, 0x11));
    }
}

TEST(dosattrib_record, the_hex_text_keeps_its_form) {
    EXPECT_EQ(host_fs::dosattrib_with_bits("", 0x22), "0x22");
    EXPECT_EQ(host_fs::dosattrib_with_bits("0x20", 0x22), "0x22");
    EXPECT_EQ(host_fs::dosattrib_with_bits(std::string("0x20\0", 5), 0x12), std::string("0x12\0", 5));
}

TEST(dosattrib_record, records_it_cannot_read_are_never_overwritten) {
    // An unknown version, a level that is not the version, a body cut short.
    std::string unknown = record(5, "", 0x02);
    unknown[2] = unknown[4] = 6;
    std::string mismatched = record(5, "", 0x02);
    mismatched[4] = 4;
    const std::string cut = record(3, "0x22", 0x22).substr(0, 30);
    for (const std::string& value : {unknown, mismatched, cut}) {
        EXPECT_EQ(host_fs::dosattrib_with_bits(value, 0x20), std::nullopt);
    }
    // smbd reads no bits from them, not even from a text ahead of a
    // record of a later version.
    std::string later = record(3, "0x22", 0x22);
    later[6] = later[8] = 9;
    for (const std::string& value : {unknown, mismatched, cut, later}) {
        EXPECT_EQ(host_fs::dosattrib_bits(value), 0u);
    }
}

}  // namespace
