#include "tovacmd/dos_text.h"

#include "naming/matching.h"
#include "naming/names.h"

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

// A field of a target name: the template's field as DOS expands it, each
// "?" taking the source's character at that place.
std::string field_from_template(const std::string& source, const std::string& pattern, size_t width) {
    char expanded[BASE_WIDTH];
    const size_t length = host_fs::expand_field(pattern, expanded, width);
    std::string out;
    for (size_t i = 0; i < length; ++i) {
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

std::string name_for_new_entry(std::string_view component) {
    if (component.empty() || host_fs::has_wild_cards(component) || component == "." || component == "..") {
        return {};
    }
    const name_fields fields = split_fields(host_fs::upper_text(component));
    if (fields.ext.find('.') != std::string::npos) {
        return {};
    }
    return join_fields(fields.base.substr(0, BASE_WIDTH), fields.ext.substr(0, EXT_WIDTH));
}

std::string name_from_template(std::string_view source, std::string_view pattern) {
    const name_fields from = split_fields(host_fs::upper_text(source));
    const name_fields to = split_fields(host_fs::upper_text(pattern));
    return join_fields(field_from_template(from.base, to.base, BASE_WIDTH),
                       field_from_template(from.ext, to.ext, EXT_WIDTH));
}
