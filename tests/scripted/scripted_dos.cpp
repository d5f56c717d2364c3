#include "scripted/scripted_dos.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "commands/line_buffers.h"
#include "dos_vocabulary/dos_errors.h"
#include "input/keys.h"
#include "screen/color.h"
#include "screen/host_name_line.h"
#include "screen/settings.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace scripted {

namespace {

machine the_machine;
dos_find_buffer* dta = nullptr;
// What dos_alloc handed out: every run of the program takes its start-up
// memory afresh, and reset() gives the last run's back.
std::vector<void*> allocations;

struct search {
    std::string key;
    std::string pattern;
    uint8_t mask = 0;
    size_t next = 0;
} current_search;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// One field of a DOS pattern against one field of a name.
bool field_matches(const std::string& pattern, const std::string& name, size_t width) {
    std::string p = pattern;
    size_t star = p.find('*');
    if (star != std::string::npos) p = p.substr(0, star) + std::string(width - std::min(width, star), '?');
    if (p.size() > width) p.resize(width);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '?') continue;
        if (i >= name.size() || std::toupper(static_cast<unsigned char>(p[i])) != name[i]) return false;
    }
    return name.size() <= p.size();
}

bool name_matches(std::string pattern, const std::string& name) {
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    if (name == "." || name == "..") return pattern == name || pattern == "*.*" || pattern == "*";
    auto split = [](const std::string& s, std::string& base, std::string& ext) {
        size_t dot = s.find('.');
        base = dot == std::string::npos ? s : s.substr(0, dot);
        ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    };
    std::string pb, pe, nb, ne;
    split(pattern, pb, pe);
    split(upper(name), nb, ne);
    return field_matches(pb, nb, 8) && field_matches(pe, ne, 3);
}

bool visible_to(uint8_t mask, uint8_t attr) {
    if ((attr & ATTR_VOLUME) != 0) return (mask & ATTR_VOLUME) != 0;
    return (attr & (ATTR_DIRECTORY | ATTR_SYSTEM | ATTR_HIDDEN) & ~mask) == 0;
}

void fill(const file& f) {
    std::memset(dta->name, 0, sizeof dta->name);
    std::strncpy(dta->name, f.name.c_str(), sizeof dta->name - 1);
    dta->attr = f.attr;
    dta->time = f.time;
    dta->date = f.date;
    dta->size = static_cast<uint32_t>(f.size);
    dta->size_high = static_cast<uint32_t>(f.size >> 32);
}

int next_match() {
    auto it = the_machine.directories.find(current_search.key);
    if (it == the_machine.directories.end()) return DOS_PATH_NOT_FOUND;
    auto& files = it->second;
    while (current_search.next < files.size()) {
        const file& f = files[current_search.next++];
        if (visible_to(current_search.mask, f.attr) && name_matches(current_search.pattern, f.name)) {
            fill(f);
            return 0;
        }
    }
    return DOS_NO_MORE_FILES;
}

// Walks the directory components of a DOS path as the kernel does: "X:"
// names a drive, "\\" or "/" separates, a leading one starts at the root,
// "." stays and ".." climbs. dir gets the directory reached, upper case,
// without drive and leading backslash; last the final component, or "" when
// the whole path is taken as directories. False for no drive, or a climb
// above the root.
bool walk_path(const std::string& path, bool keep_last, uint8_t& drive, std::string& dir, std::string& last) {
    drive = the_machine.default_drive;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(rest[0])) - 'A');
        rest = rest.substr(2);
    }
    if (drive >= 26) return false;
    std::vector<std::string> parts;
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
        std::string cur = the_machine.current_dir[drive];
        size_t start = 0;
        while (!cur.empty() && start <= cur.size()) {
            size_t end = cur.find('\\', start);
            if (end == std::string::npos) end = cur.size();
            parts.push_back(cur.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<std::string> given;
    size_t start = 0;
    for (;;) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string::npos) {
            given.push_back(rest.substr(start));
            break;
        }
        given.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    last.clear();
    if (keep_last) {
        last = given.back();
        given.pop_back();
    }
    for (const std::string& part : given) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(upper(part));
    }
    dir.clear();
    for (const std::string& part : parts) dir += (dir.empty() ? "" : "\\") + part;
    return true;
}

// Splits a DOS path into the key of its directory and its last component.
void split_path(const std::string& path, std::string& key, std::string& last) {
    uint8_t drive = 0;
    std::string dir;
    if (!walk_path(path, true, drive, dir, last)) {
        key.clear();  // no such directory
        return;
    }
    key = dir_key(drive, dir);
}

}  // namespace

machine& state() { return the_machine; }

std::string dir_key(uint8_t drive, const std::string& dir) {
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
}

std::vector<file>& current_directory() {
    return the_machine
        .directories[dir_key(the_machine.default_drive, the_machine.current_dir[the_machine.default_drive])];
}

file* find_file(const std::string& key, const std::string& name) {
    for (file& f : the_machine.directories[key]) {
        if (upper(f.name) == upper(name)) return &f;
    }
    return nullptr;
}

void reset() {
    for (void* memory : allocations) std::free(memory);
    allocations.clear();
    pattern = nullptr;
    entry_table = nullptr;
    the_machine = machine{};
    the_machine.directories[dir_key(2, "")];
    dta = nullptr;
    current_search = search{};
    color_mode = 1;
    show_info = 1;
    host_name_shown = false;
    matched_count = 0;
    std::memset(init_seq, 0, sizeof init_seq);
    std::strcpy(init_seq, "\x1b[0m");
    std::memset(key_defs, 0, sizeof key_defs);
    const char start[8] = {27, '[', '0', ';', '3', '7', 'm', 0};
    std::memcpy(sgr_template, start, sizeof start);
    std::memset(line_buf, 0, sizeof line_buf);
    std::memset(param_buf, 0, sizeof param_buf);
    std::memset(cmd_buf, 0, sizeof cmd_buf);
}

int run_program(const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
        tova_main(static_cast<int>(copies.size()), argv.data());
    } catch (const exit_called& e) {
        return e.status;
    }
}

std::string visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        switch (c) {
            case 27: out += "\\e"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\a': out += "\\a"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace scripted

using scripted::the_machine;

void dos_start(int, char**) {}

void* dos_alloc(size_t size) {
    if (the_machine.allocations_left == 0) return nullptr;
    --the_machine.allocations_left;
    // Start-up memory lives for the run; reset() frees it.
    void* memory = std::calloc(1, size);
    if (memory != nullptr) scripted::allocations.push_back(memory);
    return memory;
}

void dos_exit(int status) { throw scripted::exit_called{status}; }

void dos_set_dta(dos_find_buffer* buffer) { scripted::dta = buffer; }

int dos_find_first(const char* pattern, uint8_t attr_mask) {
    the_machine.find_patterns.push_back(pattern);
    scripted::split_path(pattern, scripted::current_search.key, scripted::current_search.pattern);
    scripted::current_search.mask = attr_mask;
    scripted::current_search.next = 0;
    if (the_machine.find_error != 0) return the_machine.find_error;
    return scripted::next_match();
}

int dos_find_next() { return scripted::next_match(); }

uint32_t dos_find_count_rest() {
    uint32_t count = 0;
    while (scripted::next_match() == 0) {
        if ((scripted::dta->attr & ATTR_VOLUME) == 0) ++count;
    }
    return count;
}

uint8_t dos_get_default_drive() { return the_machine.default_drive; }

void dos_set_default_drive(uint8_t drive) {
    the_machine.set_drive_calls.push_back(drive);
    for (uint8_t d : the_machine.drives_present) {
        if (d == drive) the_machine.default_drive = drive;
    }
}

int dos_get_current_dir(uint8_t drive, char* path64) {
    const uint8_t d = drive == 0 ? the_machine.default_drive : static_cast<uint8_t>(drive - 1);
    std::strncpy(path64, the_machine.current_dir[d].c_str(), 63);
    path64[63] = 0;
    return 0;
}

int dos_change_dir(const char* path) {
    the_machine.change_dir_calls.push_back(path);
    uint8_t drive = 0;
    std::string next;
    std::string last;
    if (!scripted::walk_path(path, false, drive, next, last)) return 1;
    if (next == the_machine.current_dir[drive]) return 0;
    if (!next.empty() && the_machine.directories.count(scripted::dir_key(drive, next)) == 0) return 1;
    the_machine.current_dir[drive] = next;
    return 0;
}

int dos_get_free_space(uint8_t, dos_disk_space* space) {
    *space = the_machine.space;
    return 0;
}

int dos_get_attributes(const char* name, uint16_t* attr) {
    std::string key, last;
    scripted::split_path(name, key, last);
    scripted::file* f = scripted::find_file(key, last);
    if (f == nullptr) return DOS_FILE_NOT_FOUND;
    *attr = f->attr;
    return 0;
}

size_t dos_host_name(const char* name, char* text, size_t capacity, int columns) {
    the_machine.host_name_calls.push_back(name);
    const auto it = the_machine.host_names.find(name);
    if (it == the_machine.host_names.end() || capacity == 0 || columns <= 0) return 0;
    // The machine's names are plain bytes, one column each.
    const size_t length = std::min({it->second.size(), capacity - 1, static_cast<size_t>(columns)});
    std::memcpy(text, it->second.data(), length);
    text[length] = '\0';
    return length;
}

int dos_set_attributes(const char* name, uint16_t attr) {
    the_machine.set_attribute_calls.emplace_back(name, attr);
    std::string key, last;
    scripted::split_path(name, key, last);
    scripted::file* f = scripted::find_file(key, last);
    if (f == nullptr) return DOS_FILE_NOT_FOUND;
    if (the_machine.read_only_disk) return DOS_ACCESS_DENIED;
    f->attr = static_cast<uint8_t>(attr);
    return 0;
}

int dos_read_key() {
    if (the_machine.input_pos >= the_machine.input.size()) return DOS_END_OF_INPUT;
    return static_cast<unsigned char>(the_machine.input[the_machine.input_pos++]);
}

int dos_read_key_echo() {
    const int key = dos_read_key();
    if (key != DOS_END_OF_INPUT) the_machine.output += static_cast<char>(key);
    return key;
}

int dos_read_line(char* buffer, size_t capacity) {
    std::string& in = the_machine.input;
    size_t& pos = the_machine.input_pos;
    if (pos >= in.size()) return DOS_END_OF_INPUT;
    std::string line;
    while (pos < in.size() && in[pos] != '\r' && in[pos] != '\n') line += in[pos++];
    if (pos < in.size() && in[pos] == '\r') ++pos;
    if (pos < in.size() && in[pos] == '\n') ++pos;
    if (line.size() > capacity - 1) line.resize(capacity - 1);
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return static_cast<int>(line.size());
}

void dos_write(const char* data, size_t length) { the_machine.output.append(data, length); }

void dos_write_error(const char* text, size_t length) { the_machine.errors.append(text, length); }

uint16_t dos_run_command(const char* text) {
    the_machine.commands.push_back(text);
    the_machine.output_at_command.push_back(the_machine.output.size());
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed.size() > 123) return 1;
    if (the_machine.interpreter_missing || the_machine.run_error != 0) return 1;
    return the_machine.on_command ? the_machine.on_command(text) : 0;
}

int dos_interpreter_missing() { return the_machine.interpreter_missing ? 1 : 0; }

bool dos_get_environment(const char* name, char* text, size_t capacity) {
    const auto it = the_machine.environment.find(name);
    if (it == the_machine.environment.end() || capacity == 0) return false;
    const size_t length = std::min(it->second.size(), capacity - 1);
    std::memcpy(text, it->second.data(), length);
    text[length] = '\0';
    return true;
}

int dos_no_color_asked() { return the_machine.no_color_asked ? 1 : 0; }
int dos_run_error() { return the_machine.run_error; }
