// DIR: the entries of a directory in DOS's layout, by their DOS names only,
// so that no host name ever reaches the terminal as it stands.
#include <cstdio>

#include "dos_vocabulary/dos_types.h"
#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/drives.h"
#include "host_fs/free_space.h"
#include "host_fs/paths.h"
#include "host_fs/search.h"
#include "naming/names.h"
#include "tovacmd/console_input.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

namespace {

constexpr int LINES_PER_PAGE = 23;
constexpr int WIDE_COLUMNS = 5;
constexpr const char* WIDE_GAP = "    ";

struct listing_options {
    bool wide = false;
    bool paged = false;
    // Without /A hidden and system entries are left out; /A lists them
    // too, and its letters keep only the entries with (or, after "-",
    // without) each named bit.
    bool all = false;
    uint8_t must_have = 0;
    uint8_t must_lack = 0;
};

// "/A", "/A:HS", "/AH", "/A:-H": false for a letter /A does not know.
bool read_attribute_switch(const std::string& option, listing_options* options) {
    size_t at = 2;
    if (at < option.size() && option[at] == ':') ++at;
    options->all = true;
    for (; at < option.size(); ++at) {
        const bool without = option[at] == '-';
        if (without && ++at == option.size()) return false;
        uint8_t bit = 0;
        switch (option[at]) {
            case 'R': bit = ATTR_READ_ONLY; break;
            case 'H': bit = ATTR_HIDDEN; break;
            case 'S': bit = ATTR_SYSTEM; break;
            case 'D': bit = ATTR_DIRECTORY; break;
            case 'A': bit = ATTR_ARCHIVE; break;
            default: return false;
        }
        (without ? options->must_lack : options->must_have) |= bit;
    }
    return true;
}

bool listed(const listing_options& options, uint8_t attr) {
    if ((attr & ATTR_VOLUME) != 0) return false;
    if (!options.all) return (attr & (ATTR_HIDDEN | ATTR_SYSTEM)) == 0;
    return (attr & options.must_have) == options.must_have && (attr & options.must_lack) == 0;
}

// Output that stops for a key after every page when /P asks for it.
struct pager {
    // Counts the lines written since the last stop. The header goes through the pager too and
    // takes four of them, so the first page has room for 19 entry lines.
    bool paged = false;
    int lines = 0;

    void line(const std::string& text) {
        // The stop comes before the line that would begin a new page, not after the last line of a
        // full one, so a listing of exactly 23 lines ends without asking for a key.
        if (paged && lines == LINES_PER_PAGE) {
            out_text(MSG_STRIKE_A_KEY);
            read_one_key();
            out_line();
            lines = 0;
        }
        out_line(text);
        ++lines;
    }
};

std::string right_aligned(const std::string& text, size_t width) {
    // Text as wide as the column or wider comes back whole, never cut; the test also keeps the
    // unsigned subtraction from wrapping to a huge count.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "README   TXT": the base in 8 columns, a blank, the extension in 3.
std::string name_columns(const std::string& dos_name) {
    // The names "." and ".." are all base: split at their dot, they would leave the base column
    // empty.
    const size_t dot = dos_name == "." || dos_name == ".." ? std::string::npos : dos_name.find('.');
    std::string base = dos_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : dos_name.substr(dot + 1);
    // Both calls pad a short part with blanks and cut a long one, so the result is always 12
    // characters and the columns line up.
    base.resize(8, ' ');
    ext.resize(3, ' ');
    return base + " " + ext;
}

// "12-20-24   3:50p", from DOS date and time words.
std::string stamp_text(uint16_t date, uint16_t time) {
    const unsigned year = dos_date_year(date);
    const unsigned month = dos_date_month(date);
    const unsigned day = dos_date_day(date);
    const unsigned hour = dos_time_hour(time);
    const unsigned minute = dos_time_minute(time);
    const unsigned hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%2u-%02u-%02u  %2u:%02u%c", month, day, year % 100, hour12, minute,
                  hour < 12 ? 'a' : 'p');
    return text;
}

std::string entry_line(const std::string& dos_name, const host_fs::entry_info& info) {
    // The directory mark is padded to the same 10 characters as a size, so the stamps stay in one
    // column.
    const std::string size = (info.attr & ATTR_DIRECTORY) != 0 ? std::string(" <DIR>    ")
                                                               : right_aligned(std::to_string(info.size), 10);
    return name_columns(dos_name) + size + "  " + stamp_text(info.date, info.time);
}

// DIR's own reading of a name that is not a directory: a name typed
// without a dot stands for all extensions, ".TXT" for "*.TXT"; a name
// typed with a dot at its end ("*.", "NOEXT.") is one without extension.
std::string listing_search(const std::string& text) {
    const size_t cut = text.find_last_of(":\\");
    const std::string typed = cut == std::string::npos ? text : text.substr(cut + 1);
    if (typed.find('.') == std::string::npos) {
        return text + ".*";
    }
    if (typed.front() == '.') {
        return text.substr(0, text.size() - typed.size()) + "*" + typed;
    }
    return text;
}

void write_header(pager* out, const host_fs::resolved& where) {
    const std::string letter(1, static_cast<char>('A' + where.drive));
    const std::string label = host_fs::drive_label(where.drive);
    out->line("");
    out->line(label.empty() ? " Volume in drive " + letter + " has no label"
                            : " Volume in drive " + letter + " is " + label);
    out->line(" Directory of " + letter + ":\\" + host_fs::upper_text(where.dir_dos));
    out->line("");
}

}  // namespace

int cmd_dir(const std::string& tail) {
    command_args args = split_args(tail);
    listing_options options;
    // The /A switches are read here, the others checked as usual.
    std::vector<std::string> others;
    for (const std::string& option : args.switches) {
        if (option.compare(0, 2, "/A") != 0) {
            others.push_back(option);
        } else if (!read_attribute_switch(option, &options)) {
            out_line(std::string(MSG_INVALID_SWITCH) + option);
            return 1;
        }
    }
    args.switches = others;
    if (!params_fit(args, 0, 1, {"/W", "/P"})) {
        return 1;
    }
    for (const std::string& option : args.switches) {
        options.wide = options.wide || option == "/W";
        options.paged = options.paged || option == "/P";
    }
    const std::string given = args.words.empty() ? std::string("*.*") : args.words[0];
    std::string search;
    dos_path path = resolve_search(given, &search);
    if (path.status == path_status::name_not_found) {
        // The folder is there; only no file can match.
        pager out;
        out.paged = options.paged;
        write_header(&out, path.where);
        out.line(MSG_FILE_NOT_FOUND);
        return 1;
    }
    if (path.status != path_status::ok) {
        out_line(path_status_message(path.status));
        return 1;
    }
    if (search == given) {
        const std::string narrowed = listing_search(given);
        if (narrowed != given) {
            path = resolve_path(narrowed);
        }
    }
    const host_fs::resolved& where = path.where;

    pager out;
    out.paged = options.paged;
    write_header(&out, where);
    size_t count = 0;
    std::string row;
    int column = 0;
    // Hidden and system entries only when /A asks for them; directories always.
    host_fs::search entries;
    // One pass over the folder however large, not a pass per batch.
    entries.in_one_pass();
    host_fs::search_entry entry;
    const uint8_t mask = options.all ? ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY : ATTR_DIRECTORY;
    bool more = search_first(where, mask, &entries, &entry) == host_fs::search_status::found;
    for (; more; more = entries.next(&entry)) {
        if (!listed(options, entry.info.attr)) continue;
        ++count;
        if (!options.wide) {
            out.line(entry_line(entry.dos_name, entry.info));
            continue;
        }
        row += (column == 0 ? "" : WIDE_GAP) + name_columns(entry.dos_name);
        if (++column == WIDE_COLUMNS) {
            out.line(row.substr(0, row.find_last_not_of(' ') + 1));
            row.clear();
            column = 0;
        }
    }
    if (column != 0) {
        out.line(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    if (count == 0) {
        out.line(MSG_FILE_NOT_FOUND);
        return 1;
    }
    out.line(right_aligned(std::to_string(count), 9) + " file(s) " +
             right_aligned(std::to_string(host_fs::free_bytes(where.drive)), 10) + " bytes free");
    return 0;
}
