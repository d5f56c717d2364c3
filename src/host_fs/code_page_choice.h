// Choosing the DOS code page at start: one of those built in
// (naming/code_page.h), with Unicode's case and classes from the C
// library's UTF-8 locale, whatever locale the process runs in.
#pragma once
#include <string>
#include <string_view>

namespace host_fs {

// Chooses the code page: "ascii", a number ("850") or "CPnnn", any that is
// built in. Opens no converter module. False, leaving the choice as it
// was, for any other text.
bool use_code_page(std::string_view name);
// The code page TOVA_CODEPAGE names, 850 when it is not set. False with
// the one line that refuses it when it names none.
bool code_page_from_environment(std::string* refusal);

}  // namespace host_fs
