// tova spells names in its code page from tables of its own: started in
// one, it maps no module of the C library's converter (each brings a second
// C library and its loader into the process, and ties the program to the
// running system's modules).
#include <fstream>

#include "reliability/reliability_fixture.h"

namespace rel {
namespace {

class code_page_modules : public reliability_test {};

// The converter modules the process has mapped, one line each.
std::string converter_modules(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string modules;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/gconv/") != std::string::npos && line.find(".so") != std::string::npos) modules += line + "\n";
    }
    return modules;
}

TEST_F(code_page_modules, none_is_mapped_in_any_code_page) {
    struct row {
        const char* code_page;  // TOVA_CODEPAGE, or not set when null
        const char* host_name;
        const char* shown;  // its DOS name as the grid shows it
    };
    const row rows[] = {
        {nullptr, "caf\xc3\xa9.txt", "CAF\xc3\x89    .TXT"},
        {"1252", "caf\xc3\xa9.txt", "CAF\xc3\x89    .TXT"},
        {"866", "\xd0\xb4\xd0\xb0.txt", "\xd0\x94\xd0\x90      .TXT"},
        {"932", "\xe3\x82\xa2\xe3\x82\xa4.txt", "\xe3\x82\xa2\xe3\x82\xa4"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code_page == nullptr ? "the default" : r.code_page);
        tree.write(std::string("c/") + r.host_name, "1");
        tova_options o = options();
        if (r.code_page != nullptr) o.env.push_back({"TOVA_CODEPAGE", r.code_page});
        auto p = start(o);
        ASSERT_TRUE(wait_listings(*p, 1)) << p->errors();
        // The listing is drawn, so the code page has named every entry.
        EXPECT_NE(p->output().find(r.shown), std::string::npos) << visible(p->output());
        EXPECT_EQ(converter_modules(p->pid()), "");
        quit_and_expect_clean_end(*p);
        tree.remove(std::string("c/") + r.host_name);
    }
}

}  // namespace
}  // namespace rel
