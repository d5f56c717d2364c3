#include "host_fs/code_page_choice.h"

#include <locale.h>
#include <wctype.h>

#include <cstdlib>

#include "naming/code_page.h"

namespace host_fs {
namespace {

locale_t unicode_locale() {
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}
char32_t upper_of(char32_t c) {
    const locale_t loc = unicode_locale();
    return loc == nullptr ? c : static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
}
char32_t lower_of(char32_t c) {
    const locale_t loc = unicode_locale();
    return loc == nullptr ? c : static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
}
bool shows(char32_t c) {
    const locale_t loc = unicode_locale();
    if (loc == nullptr) return true;
    return iswprint_l(static_cast<wint_t>(c), loc) != 0 && iswspace_l(static_cast<wint_t>(c), loc) == 0;
}
constexpr unicode_rules C_LIBRARY{upper_of, lower_of, shows};

}  // namespace

bool use_code_page(std::string_view name) {
    if (!select_code_page(name, &C_LIBRARY)) return false;
    // The case tables are opened now, while descriptors are to spare.
    if (code_page_active()) unicode_locale();
    return true;
}

bool code_page_from_environment(std::string* refusal) {
    const char* given = std::getenv("TOVA_CODEPAGE");
    const std::string_view name = given == nullptr ? std::string_view("850") : std::string_view(given);
    if (use_code_page(name)) return true;
    *refusal = "TOVA_CODEPAGE names no code page: " + std::string(name);
    return false;
}

}  // namespace host_fs
