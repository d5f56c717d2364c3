/*
 * Cuts and joins paths and lists purely as text, without asking the file system, so links and ".."
 * stay as written.
 */
#include "host/paths.h"

#include <algorithm>

namespace host {

// Without a slash, npos + 1 wraps to 0 and the whole text is kept; "a/" gives "".
std::string base_name(const std::string& host_path) { return host_path.substr(host_path.rfind('/') + 1); }

std::string parent_of(const std::string& host_path) {
    const size_t slash = host_path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return host_path.substr(0, slash);
}

std::string path_in(const std::string& host_dir, const std::string& host_name) {
    return host_dir == "/" ? "/" + host_name : host_dir + "/" + host_name;
}

std::vector<std::string> split_at(std::string_view text, char separator, empty_pieces empties) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        // The last piece has no separator after it, so npos becomes the text's size, which ends
        // the loop.
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start || empties == empty_pieces::kept) pieces.emplace_back(text.substr(start, end - start));
        if (end == text.size()) return pieces;
        start = end + 1;
    }
}

}  // namespace host
