#include "listed_names.h"

#include <cstring>
#include <vector>

#include "dos/dos.h"
#include "host/terminal_text.h"
#include "naming/code_page.h"
#include "naming/names.h"

namespace {

// A listing keeps 99 entries, with "." and ".."; a search beyond that is no
// listing the screen shows, and its names are not kept.
constexpr size_t KEPT_ENTRIES = 128;

struct listed {
    std::string dos_name;
    std::string host_name;
};

// The folder part of the last search's pattern as the screen gives it back
// in front of a listed name: "\" for "/", upper case.
std::string searched_folder;
std::vector<listed> entries;

// The drive and folder part of a DOS path, up to its last "\" or "/", or
// its "X:"; folded so that two spellings of one part compare equal.
std::string folder_part(const std::string& path, std::string* last) {
    size_t part = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' || path[i] == '/' || (i == 1 && path[i] == ':')) part = i + 1;
    }
    if (last != nullptr) *last = host_fs::upper_text(path.substr(part));
    std::string folder = host_fs::upper_text(path.substr(0, part));
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    return folder;
}

// UTF-8 text as the console takes it: with a code page, each character as
// its code-page bytes and one the code page lacks as "?", at most max bytes
// and never a double-byte character cut in two; with none, as it is.
std::string in_code_page(const std::string& utf8, size_t max) {
    if (!host_fs::code_page_active()) return utf8;
    std::string out;
    size_t at = 0;
    while (at < utf8.size()) {
        const size_t start = at;
        const char32_t c = host_fs::next_utf8(utf8, &at);
        std::string bytes;
        if (c == host_fs::NOT_UTF8 ||
            !host_fs::dos_from_utf8(std::string_view(utf8).substr(start, at - start), &bytes) || bytes.empty()) {
            bytes.assign(1, '?');
        }
        if (out.size() + bytes.size() > max) break;
        out += bytes;
    }
    return out;
}

}  // namespace

namespace listed_names {

void start(const char* pattern) {
    searched_folder = folder_part(pattern, nullptr);
    entries.clear();
}

void found(const std::string& dos_name, const std::string& host_name) {
    if (entries.size() < KEPT_ENTRIES) entries.push_back(listed{dos_name, host_name});
}

}  // namespace listed_names

size_t dos_host_name(const char* name, char* text, size_t capacity, int columns) {
    if (capacity == 0 || columns <= 0) return 0;
    std::string last;
    if (folder_part(name, &last) != searched_folder) return 0;
    for (const listed& entry : entries) {
        if (entry.dos_name != last) continue;
        // A name the host name is, or upper-cases to, is no other name
        // ("." and ".." are theirs).
        const std::string& host_name = entry.host_name;
        if (host_name.empty() || host_name == entry.dos_name || host_fs::natural_name(host_name) == entry.dos_name) {
            return 0;
        }
        // The console speaks the code page: the host name's characters go to
        // it as code-page bytes, each one the code page lacks as "?".
        const std::string fitted = host::terminal_text(host_name, static_cast<size_t>(columns), capacity - 1);
        const std::string shown = in_code_page(fitted, capacity - 1);
        std::memcpy(text, shown.data(), shown.size());
        text[shown.size()] = '\0';
        return shown.size();
    }
    return 0;
}
