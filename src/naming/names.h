// DOS names as text: folding case as DOS does, whether a text is a valid
// 8.3 name, and DOS's device names.
#pragma once
#include <string>
#include <string_view>

namespace host_fs {

// DOS text in upper case, as DOS folds names: ASCII letters and the code
// page's single-byte letters; double-byte characters unchanged.
std::string upper_text(std::string_view text);
// The host name a DOS name creates: lower case, in UTF-8 for characters of
// the code page.
std::string lower_text(std::string_view text);

// Whether text upper-cases to a valid 8.3 name a file may carry (a device
// name, with any extension, may not).
bool valid_83(std::string_view name);
// The DOS name a host name upper-cases to when that is such a name
// (readme.txt is README.TXT); "" when it has none and takes an alias.
std::string natural_name(std::string_view host_name);
// Whether the name, whatever its case and extension, is one of DOS's device
// names (CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3, CLOCK$).
bool is_device_name(std::string_view name);

}  // namespace host_fs
