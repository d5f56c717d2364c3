// user.DOSATTRIB values in every form Samba and Wine write: the hex text
// ("0x22", with or without a closing zero byte) and Samba's binary record
// (the hex text, then a version 1 to 5 body in NDR, little-endian).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host_fs {

// The attribute bits a value holds, as smbd reads them (a record's word
// whatever its valid flags say; none from a record it cannot read);
// nothing when it is no record and holds no hex text.
std::optional<uint32_t> dosattrib_bits(std::string_view value);

// The value that holds `bits` in place of the DOS bits (read-only, hidden,
// system, directory, archive) of `value`, in the value's own form, every
// other field of a record (creation time, flags, sizes) kept. An empty
// value gives the hex text. Nothing when the value is a record this
// cannot change without losing what it holds.
std::optional<std::string> dosattrib_with_bits(std::string_view value, uint8_t bits);

// The version 5 record smbd writes for a file: `bits` and the creation
// time in NT's units (100 ns since 1601), both marked valid.
std::string dosattrib_record_v5(uint8_t bits, uint64_t nt_create_time);

}  // namespace host_fs
