#include "listed_names.h"

#include <algorithm>
#include <cstdint>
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

// One character of a host name as the console is handed it: its bytes and
// the columns they take.
struct shown_piece {
    std::string bytes;
    size_t columns;
};

// The host name's characters as the console takes them, once made safe for
// the terminal: with a code page, each as its code-page bytes (one the code
// page lacks as "?"), each byte one column, as the console draws them; with
// none, the UTF-8 characters in the columns the terminal gives them.
std::vector<shown_piece> shown_pieces(const std::string& host_name) {
    const std::string safe = host::terminal_text(host_name, SIZE_MAX, SIZE_MAX);
    std::vector<shown_piece> pieces;
    size_t at = 0;
    while (at < safe.size()) {
        const size_t start = at;
        const char32_t c = host_fs::next_utf8(safe, &at);
        const std::string_view character = std::string_view(safe).substr(start, at - start);
        if (!host_fs::code_page_active()) {
            pieces.push_back({std::string(character), host::terminal_width(character)});
            continue;
        }
        std::string bytes;
        if (c == host_fs::NOT_UTF8 || !host_fs::dos_from_utf8(character, &bytes) || bytes.empty()) bytes.assign(1, '?');
        pieces.push_back({bytes, bytes.size()});
    }
    return pieces;
}

// What stands for the middle left out.
constexpr char LEFT_OUT[] = "...";
constexpr size_t LEFT_OUT_SIZE = sizeof LEFT_OUT - 1;

// The host name within columns and max bytes: whole when it fits, else its
// start, "..." and its end, so that two long names that differ only near
// their end (or their extension) still look different.
std::string fitted_host_name(const std::string& host_name, size_t columns, size_t max) {
    const std::vector<shown_piece> pieces = shown_pieces(host_name);
    size_t all_columns = 0;
    size_t all_bytes = 0;
    for (const shown_piece& p : pieces) {
        all_columns += p.columns;
        all_bytes += p.bytes.size();
    }
    std::string out;
    if (all_columns <= columns && all_bytes <= max) {
        for (const shown_piece& p : pieces) out += p.bytes;
        return out;
    }
    // Columns and bytes are the same budget here but for wide characters:
    // the smaller one decides. Too little room for a character on each
    // side of the dots: the start alone.
    const size_t room = std::min(columns, max);
    const bool dots = room >= LEFT_OUT_SIZE + 2;
    const size_t budget = dots ? room - LEFT_OUT_SIZE : room;
    const size_t head_budget = dots ? budget / 2 : budget;
    size_t head_used = 0;
    size_t head = 0;
    while (head < pieces.size() &&
           head_used + std::max(pieces[head].columns, pieces[head].bytes.size()) <= head_budget) {
        head_used += std::max(pieces[head].columns, pieces[head].bytes.size());
        ++head;
    }
    size_t tail_used = 0;
    size_t tail = pieces.size();
    while (tail > head &&
           tail_used + std::max(pieces[tail - 1].columns, pieces[tail - 1].bytes.size()) <= budget - head_used) {
        tail_used += std::max(pieces[tail - 1].columns, pieces[tail - 1].bytes.size());
        --tail;
    }
    for (size_t i = 0; i < head; ++i) out += pieces[i].bytes;
    if (!dots) return out;
    out += LEFT_OUT;
    for (size_t i = tail; i < pieces.size(); ++i) out += pieces[i].bytes;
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
        const std::string shown = fitted_host_name(host_name, static_cast<size_t>(columns), capacity - 1);
        std::memcpy(text, shown.data(), shown.size());
        text[shown.size()] = '\0';
        return shown.size();
    }
    return 0;
}
