#include "tovacmd/dos_text.h"

#include "host_fs/host_fs.h"

#include <algorithm>

namespace {

constexpr size_t BASE_WIDTH = 8;
constexpr size_t EXT_WIDTH = 3;

struct name_fields {
    std::string base;
    std::string ext;
    bool has_dot = false;
};

name_fields split_fields(std::string_view name) {
    name_fields fields;
    const size_t dot = name.find('.');
    fields.base = std::string(name.substr(0, dot));
    if (dot != std::string_view::npos) {
        fields.has_dot = true;
        fields.ext = std::string(name.substr(dot + 1));
    }
    return fields;
}

// A field with "*" spread into "?" up to its width, as DOS expands it.
std::string expand_field(const std::string& field, size_t width) {
    std::string out;
    for (char c : field) {
        if (out.size() >= width) {
            break;
        }
        if (c == '*') {
            out.append(width - out.size(), '?');
            break;
        }
        out += c;
    }
    return out;
}

std::string fill_field(const std::string& source, const std::string& pattern, size_t width) {
    const std::string expanded = expand_field(pattern, width);
    std::string out;
    for (size_t i = 0; i < expanded.size(); ++i) {
        if (expanded[i] != '?') {
            out += expanded[i];
        } else if (i < source.size()) {
            out += source[i];
        }
    }
    return out;
}

std::string join_fields(const std::string& base, const std::string& ext) {
    std::string name = base;
    if (!ext.empty()) {
        name += '.';
        name += ext;
    }
    return host_fs::valid_83(name) ? name : std::string();
}

}  // namespace

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::vector<std::string> split_at(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            pieces.emplace_back(text.substr(start, end - start));
        }
        if (end == text.size()) {
            return pieces;
        }
        start = end + 1;
    }
}

std::string name_for_new_entry(std::string_view component) {
    if (component.empty() || has_wildcards(component) || component == "." || component == "..") {
        return {};
    }
    const name_fields fields = split_fields(upper_ascii(component));
    if (fields.ext.find('.') != std::string::npos) {
        return {};
    }
    return join_fields(fields.base.substr(0, BASE_WIDTH), fields.ext.substr(0, EXT_WIDTH));
}

std::string name_from_template(std::string_view source, std::string_view pattern) {
    const name_fields from = split_fields(upper_ascii(source));
    const name_fields to = split_fields(upper_ascii(pattern));
    return join_fields(fill_field(from.base, to.base, BASE_WIDTH), fill_field(from.ext, to.ext, EXT_WIDTH));
}

bool matches_every_name(std::string_view pattern) {
    const name_fields fields = split_fields(pattern);
    const std::string base = expand_field(fields.base, BASE_WIDTH);
    const std::string ext = expand_field(fields.ext, EXT_WIDTH);
    return base == std::string(BASE_WIDTH, '?') && ext == std::string(EXT_WIDTH, '?');
}
