// One entry's DOS name without a read of its folder (entry_names.h).
//
// A host name's natural name N goes to the spelling of N that sorts first
// (bytewise) among the folder's entries; aliases and a volume's short
// names never take a natural name. So the entry keeps N unless a spelling
// that sorts before it is there. Those differ from the host name first at
// a letter it has in lower case, where they have it in upper case; after
// that, each letter may stand in either case, and, in a code page, I and S
// also as the two characters whose upper case they are (dotless i, long
// s). A spelling that differs first at a character beyond ASCII sorts
// after any ASCII byte, so only host names in ASCII are decided here, and
// only when the spellings to ask for are few.
#include "host_fs/entry_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host_fs/scan.h"
#include "host_fs/short_names_internal.h"
#include "naming/code_page.h"
#include "naming/names.h"

namespace host_fs {
namespace {

// More spellings than this and the folder is read instead: asking for
// each by name would cost more than the read of a small folder.
constexpr size_t SPELLINGS_ASKED_MAX = 256;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }
char upper_of(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char lower_of(char c) { return is_letter(c) && !is_lower(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The spellings of a host name's character that upper-case as it does.
std::vector<std::string> spellings_of(char c) {
    if (!is_letter(c)) return {std::string(1, c)};
    std::vector<std::string> out = {std::string(1, upper_of(c)), std::string(1, lower_of(c))};
    if (code_page_active() && upper_of(c) == 'I') out.push_back("\xC4\xB1");  // dotless i
    if (code_page_active() && upper_of(c) == 'S') out.push_back("\xC5\xBF");  // long s
    return out;
}

// Every spelling of host_name that sorts before it and upper-cases to the
// same name; false when there would be more than SPELLINGS_ASKED_MAX.
bool spellings_before(const std::string& host_name, std::vector<std::string>* out) {
    std::vector<std::vector<std::string>> choices;
    for (char c : host_name) choices.push_back(spellings_of(c));
    for (size_t first = 0; first < host_name.size(); ++first) {
        if (!is_lower(host_name[first])) continue;
        size_t count = 1;
        for (size_t i = first + 1; i < host_name.size(); ++i) {
            count *= choices[i].size();
            if (count > SPELLINGS_ASKED_MAX) return false;
        }
        if (out->size() + count > SPELLINGS_ASKED_MAX) return false;
        std::vector<std::string> partial = {host_name.substr(0, first) + upper_of(host_name[first])};
        for (size_t i = first + 1; i < host_name.size(); ++i) {
            std::vector<std::string> longer;
            for (const std::string& p : partial) {
                for (const std::string& s : choices[i]) longer.push_back(p + s);
            }
            partial = std::move(longer);
        }
        out->insert(out->end(), partial.begin(), partial.end());
    }
    return true;
}

// The natural name of host_name when the folder open on dir_fd holds it
// and no spelling that sorts before it; "" when that is not known without
// a read.
std::string kept_natural_name(int dir_fd, const std::string& host_name) {
    for (char c : host_name) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::string();
    }
    const std::string natural = natural_name(host_name);
    if (natural.empty()) return std::string();
    struct stat self;
    if (fstatat(dir_fd, host_name.c_str(), &self, AT_SYMLINK_NOFOLLOW) != 0) return std::string();
    std::vector<std::string> rivals;
    if (!spellings_before(host_name, &rivals)) return std::string();
    for (const std::string& rival : rivals) {
        struct stat st;
        if (fstatat(dir_fd, rival.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // A folder has one name: a file system that folds case found
            // the entry itself. Anything else is another entry.
            if (S_ISDIR(self.st_mode) && st.st_dev == self.st_dev && st.st_ino == self.st_ino) continue;
            return std::string();
        }
        if (errno != ENOENT) return std::string();
    }
    return natural;
}

}  // namespace

std::string entry_dos_name(const std::string& host_dir, const std::string& host_name) {
    if (host_name.empty() || host_name == "." || host_name == "..") return std::string();
    // A volume that keeps short names is read as it is listed.
    if (!volume_keeps_short_names(host_dir)) {
        const int dir_fd = open(host_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir_fd >= 0) {
            const std::string kept = kept_natural_name(dir_fd, host_name);
            close(dir_fd);
            if (!kept.empty()) return kept;
        }
    }
    return dos_name_of(host_dir, host_name);
}

}  // namespace host_fs
