// Host files named like DOS's devices (NUL.TXT, PRN, CLOCK$): the DOS name
// means the device in every command, and the file is reached by its alias.
#include <sys/stat.h>

#include <map>

#include "tovacmd_fixture.h"

namespace {

class device_names : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        ASSERT_EQ(mkdir(path("bak").c_str(), 0755), 0);
        for (const char* name : {"nul.txt", "prn", "aux.c", "com1.txt", "lpt3", "clock$", "a.txt"}) {
            write_file(name, std::string("precious ") + name);
        }
        write_file("bak/nul.txt", "old");
    }

    // Every file under C: with its content.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const std::string& dir : {std::string(), std::string("bak/")}) {
            for (const std::string& name : entries(dir)) {
                if (name != "bak") {
                    files[dir + name] = read_file(dir + name);
                }
            }
        }
        return files;
    }
};

TEST_F(device_names, the_dos_name_means_the_device_and_no_file_changes) {
    struct device_case {
        const char* line;
        int status;
        const char* out;
    };
    const device_case cases[] = {
        {"copy NUL.TXT BAK", 1, "File cannot be copied onto itself\r\n        0 file(s) copied\r\n"},
        {"copy A.TXT BAK\\NUL.TXT", 0, "        1 file(s) copied\r\n"},
        {"copy A.TXT AUX.C", 1, "File creation error\r\n        0 file(s) copied\r\n"},
        {"copy PRN BAK", 1, "File creation error\r\n        0 file(s) copied\r\n"},
        {"type CLOCK$", 1, "Access denied\r\n"},
        {"type LPT3.DOC", 1, "Access denied\r\n"},
        {"echo over > COM1.TXT", 1, "File creation error\r\n"},
        {"echo over > BAK\\NUL.TXT", 0, ""},
        {"echo over > BAK/NUL.TXT", 0, ""},  // "/" separates as "\" does
        {"type < AUX", 1, "Access denied\r\n"},
        {"del NUL.TXT", 1, "File not found\r\n"},
        {"del prn", 1, "File not found\r\n"},
        {"ren NUL.TXT X.TXT", 1, "Duplicate file name or file not found\r\n"},
        {"ren A.TXT COM1.TXT", 1, "Duplicate file name or file not found\r\n"},
        {"md LPT3", 1, "Unable to create directory\r\n"},
    };
    const std::map<std::string, std::string> before = snapshot();
    for (const device_case& c : cases) {
        const run_result result = run(c.line);
        EXPECT_EQ(result.status, c.status) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
        EXPECT_EQ(snapshot(), before) << c.line;
    }
}

TEST_F(device_names, the_alias_reaches_the_file) {
    for (const char* name : {"nul.txt", "prn", "aux.c", "com1.txt", "lpt3", "clock$"}) {
        const std::string alias = dos_name_of(name);
        EXPECT_NE(alias.find('~'), std::string::npos) << name << " -> " << alias;
        EXPECT_TRUE(contains(run("dir").out, alias.substr(0, alias.find('.')))) << alias;
        EXPECT_EQ(run("type " + alias).out, std::string("precious ") + name) << alias;
        const run_result deleted = run("del " + alias);
        EXPECT_EQ(deleted.status, 0) << alias << ": " << deleted.out;
        EXPECT_FALSE(exists(name)) << alias;
    }
    EXPECT_EQ(read_file("bak/nul.txt"), "old");
}

}  // namespace
