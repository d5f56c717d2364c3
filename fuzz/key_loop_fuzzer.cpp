// The key loop over random key streams, cursor-key definitions and
// listings: browse() on the scripted machine, after the grid and the
// command bar as the refresh cycle draws them. A model of the loop written
// from the rules of the keys says where the cursor must end, which entries
// must be selected, how many bells ring and how the loop ends; the screen
// the output draws (followed by the host console's shadow of the screen,
// a clear homing the cursor as on DOS's console) must agree: the console
// cursor on the first column of the cursor cell, every name in its cell,
// each cell in reverse exactly when it was last drawn as the cursor cell
// or as selected (a selected cell keeps that look). The table holds
// exactly the listed entries, so that any index past the last one is a
// heap overflow.
//
// The listing is read through a pattern that may name another folder or
// drive, and its files stand there on the scripted machine, while the
// current folder and the update targets hold files of the same names with
// other stamps. A batch the keys start must name every entry through the
// pattern's drive and folder part, and the update must look each source up
// there, judge the two stamps as their order in time says, and copy
// exactly where the target is absent or older.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/browse.h"
#include "browser/browser_commands.h"
#include "commands/line_buffers.h"
#include "dos/posix/screen_shadow.h"
#include "fuzz_check.h"
#include "input/keys.h"
#include "listing/entry.h"
#include "screen/format.h"
#include "screen/grid.h"
#include "screen/settings.h"
#include "scripted/scripted_dos.h"

namespace {

// The bytes on the host console's shadow of the screen, from a blank one.
// The core counts on a clear leaving the cursor home, as DOS's console
// does; the host console sends a move home after each clear.
void show_on_screen(const std::string& bytes) {
    static const std::string CLEAR = "\x1b[2J";
    static const std::string HOME = "\x1b[H";
    screen_shadow::reset();
    size_t done = 0;
    for (size_t at = bytes.find(CLEAR); at != std::string::npos; at = bytes.find(CLEAR, done)) {
        const size_t end = at + CLEAR.size();
        screen_shadow::take(bytes.data() + done, end - done);
        screen_shadow::take(HOME.data(), HOME.size());
        done = end;
    }
    screen_shadow::take(bytes.data() + done, bytes.size() - done);
}

// What the shadow shows from a 0-based line and column on.
std::string shown_text(int line, int column, int length) {
    std::string text;
    for (int i = 0; i < length && column + i < screen_shadow::COLUMNS; ++i) {
        text += screen_shadow::char_at(line, column + i);
    }
    return text;
}

enum class ending { quit, end_of_input, entered_directory, left_for_command };

struct model_result {
    ending how = ending::end_of_input;
    size_t keys_read = 0;
    int cursor = 0;
    int row = 0;
    int col_offset = 0;
    int bells = 0;
    int16_t show_info = 1;
    std::vector<uint8_t> marks;
    // How each cell was last drawn: a selected cell keeps its look until
    // it is drawn as selected again or deselected.
    std::vector<int> looks;
};

enum : int { LOOK_PLAIN, LOOK_CURSOR, LOOK_SELECTED };

int fold(int code) { return code >= 'A' && code <= 'Z' ? code + 32 : code; }

// The loop as the rules of the keys tell it, up to the first key that
// leaves it.
model_result run_model(const std::string& keys, const std::vector<uint8_t>& attrs, const int8_t* defs,
                       int16_t start_show_info) {
    model_result m;
    m.show_info = start_show_info;
    m.marks.assign(attrs.size(), 0);
    m.looks.assign(attrs.size(), LOOK_PLAIN);
    const int last = static_cast<int>(attrs.size()) - 1;
    auto draw = [&](int index, int look) {
        if (m.marks[index] == MARK_SELECTED && look != LOOK_SELECTED) return;
        m.looks[index] = look;
    };
    if (last >= 0) draw(0, LOOK_CURSOR);
    size_t pos = 0;
    auto next_code = [&](int* code) {
        if (pos >= keys.size()) return false;
        *code = static_cast<unsigned char>(keys[pos++]);
        return true;
    };
    auto right = [&]() {
        if (m.cursor + 1 > last) return;
        draw(m.cursor, LOOK_PLAIN);
        draw(m.cursor + 1, LOOK_CURSOR);
        if (m.col_offset < 60) {
            m.col_offset += 15;
        } else {
            m.col_offset = 0;
            ++m.row;
        }
        ++m.cursor;
    };
    for (;;) {
        int code;
        if (!next_code(&code)) break;
        const int prefix = defs[0];
        if (code == prefix || prefix == -1) {
            if (prefix != -1 && !next_code(&code)) break;
            if (code == defs[1]) {
                code = '2';
            } else if (code == defs[2]) {
                code = '4';
            } else if (code == defs[3]) {
                code = '6';
            } else if (code == defs[4]) {
                code = '8';
            } else if (prefix != -1 && code != prefix) {
                code = 256;  // a two-code key that is no cursor key: the bell
            }
        }
        code = fold(code);
        switch (code) {
            case 13:
                if (last < 0) break;
                if (attrs[m.cursor] & ATTR_DIRECTORY) {
                    m.how = ending::entered_directory;
                    m.keys_read = pos;
                    return m;
                }
                m.marks[m.cursor] = m.marks[m.cursor] == MARK_SELECTED ? 0 : MARK_SELECTED;
                draw(m.cursor, m.marks[m.cursor] == MARK_SELECTED ? LOOK_SELECTED : LOOK_PLAIN);
                right();
                break;
            case '2':
                if (m.row >= 19 || m.cursor + 5 > last) break;
                draw(m.cursor, LOOK_PLAIN);
                draw(m.cursor + 5, LOOK_CURSOR);
                ++m.row;
                m.cursor += 5;
                break;
            case '8':
                if (m.row <= 0) break;
                draw(m.cursor, LOOK_PLAIN);
                draw(m.cursor - 5, LOOK_CURSOR);
                --m.row;
                m.cursor -= 5;
                break;
            case '6': right(); break;
            case '4':
                if (m.cursor <= 0) break;
                draw(m.cursor, LOOK_PLAIN);
                draw(m.cursor - 1, LOOK_CURSOR);
                if (m.col_offset != 0) {
                    m.col_offset -= 15;
                } else {
                    m.col_offset = 60;
                    --m.row;
                }
                --m.cursor;
                break;
            case '.':
            case 'a':
            case 'c':
            case 'd':
            case 'g':
            case 't':
            case 'u':
            case '0':
            case 'w':
                m.how = ending::left_for_command;
                m.keys_read = pos;
                return m;
            case 'p':
                m.show_info = m.show_info == 0 ? 1 : 0;
                if (last >= 0) draw(m.cursor, LOOK_CURSOR);
                break;
            case '@': ++m.bells; break;  // the about line begins with the bell
            case 'q':
                m.how = ending::quit;
                m.keys_read = pos;
                return m;
            default: ++m.bells; break;
        }
    }
    m.how = ending::end_of_input;
    m.keys_read = keys.size();
    return m;
}

// Definitions that matter more often than a random byte would give them.
int8_t pick_definition(FuzzedDataProvider& in) {
    static const int8_t COMMON[] = {0, -1, 27, 72, 75, 77, 80, 13, 50, 65, 97};
    const uint8_t choice = in.ConsumeIntegral<uint8_t>();
    if (choice < 2 * sizeof COMMON) return COMMON[choice % sizeof COMMON];
    return static_cast<int8_t>(in.ConsumeIntegral<uint8_t>());
}

int count_bells(const std::string& bytes) {
    int n = 0;
    for (char c : bytes) n += c == '\a';
    return n;
}

// The patterns a listing may be read with, the folder each lists and the
// drive and folder part every command must give.
struct folder_choice {
    const char* pattern;
    const char* listed;
    const char* part;
};
const folder_choice FOLDERS[] = {
    {"*.*", "C:\\W\\S", ""},          {"..\\*.*", "C:\\W", "..\\"},       {"B:*.*", "B:\\", "B:"},
    {"D\\*.*", "C:\\W\\S\\D", "D\\"}, {"C:\\W\\*.*", "C:\\W", "C:\\W\\"}, {"../*.*", "C:\\W", "..\\"},
};
const char CURRENT_FOLDER[] = "C:\\W\\S";

// Update targets as the batch has extended them, and the folder each names.
struct target_choice {
    const char* extended;
    const char* folder;
};
const target_choice TARGETS[] = {
    {"B:", "B:\\"}, {"B:\\V\\", "B:\\V"}, {"V\\", "C:\\W\\S\\V"}, {"..\\", "C:\\W"}, {"\\", "C:\\"},
};
constexpr int TARGET_COUNT = sizeof TARGETS / sizeof TARGETS[0];

// A stamp as one number, date above time: both words count their fields
// from the most significant, so this is their order in time.
uint32_t stamp_of(const scripted::file& f) { return static_cast<uint32_t>(f.date) << 16 | f.time; }

scripted::file with_stamp(const std::string& name, uint8_t attr, uint32_t stamp) {
    scripted::file f;
    f.name = name;
    f.attr = attr;
    f.date = static_cast<uint16_t>(stamp >> 16);
    f.time = static_cast<uint16_t>(stamp);
    return f;
}

// A stamp near another: a day or two seconds either way, or the same.
uint32_t stamp_near(uint32_t stamp, unsigned choice) {
    static const int64_t STEPS[] = {-65536, -1, 0, 1, 65536};
    return static_cast<uint32_t>(static_cast<int64_t>(stamp) + STEPS[choice % 5]);
}

const scripted::file* file_in(const std::string& folder, const std::string& name) {
    auto& dirs = scripted::state().directories;
    auto it = dirs.find(folder);
    if (it == dirs.end()) return nullptr;
    for (const scripted::file& f : it->second) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// The update's lookups come in pairs, source then target; each source is a
// selected entry named through the listing's part, in table order, and a
// copy is handed on exactly where the target is absent or older.
void check_update(const std::vector<std::string>& found_names, const std::vector<uint8_t>& marks,
                  const folder_choice& folder) {
    const scripted::machine& m = scripted::state();
    const std::string target = param_buf;
    const target_choice* known = nullptr;
    for (const target_choice& t : TARGETS) {
        if (target == t.extended) known = &t;
    }
    std::vector<std::string> copies;
    size_t entry = 0;
    for (size_t i = 0; i < m.find_patterns.size(); i += 2) {
        const std::string& source = m.find_patterns[i];
        while (entry < found_names.size() &&
               (marks[entry] != MARK_SELECTED || source != folder.part + found_names[entry])) {
            ++entry;
        }
        fuzz_check(entry < found_names.size(), "the update looks up a selected entry through the listing's part",
                   [&] { return std::string(fuzz_visible(source)); });
        const std::string& name = found_names[entry++];
        fuzz_check(i + 1 < m.find_patterns.size() && m.find_patterns[i + 1] == target + name,
                   "the target is looked up under the bare name",
                   [&] { return i + 1 < m.find_patterns.size() ? fuzz_visible(m.find_patterns[i + 1]) : "none"; });
        if (known == nullptr) continue;
        const scripted::file* from = file_in(folder.listed, name);
        const scripted::file* there = file_in(known->folder, name);
        fuzz_check(from != nullptr, "the listed file is where the listing found it");
        if (there == nullptr || stamp_of(*from) > stamp_of(*there)) {
            copies.push_back("copy " + std::string(folder.part) + name + "  " + target + name);
        }
    }
    if (known == nullptr) return;
    // Nothing is read between a lookup and its copy.
    fuzz_check(m.commands == copies, "the update copies exactly where the target is absent or older", [&] {
        std::string text = "target " + fuzz_visible(target) + "\nissued:";
        for (const std::string& c : m.commands) text += "\n  " + fuzz_visible(c);
        text += "\nexpected:";
        for (const std::string& c : copies) text += "\n  " + fuzz_visible(c);
        return text;
    });
}

// Every other per-entry batch hands on word, two blanks, the entry through
// the listing's part, two blanks and the parameter, for selected entries
// in table order.
void check_batch(int16_t key, const std::vector<std::string>& found_names, const std::vector<uint8_t>& marks,
                 const folder_choice& folder) {
    const scripted::machine& m = scripted::state();
    if (key == 'u') {
        check_update(found_names, marks, folder);
        return;
    }
    std::vector<std::string> named;
    if (key == 'a') {
        for (const auto& call : m.set_attribute_calls) named.push_back(call.first);
    } else {
        if (line_buf[0] == '.' || line_buf[0] == 0) return;  // a one-off line, or none
        const std::string head = std::string(line_buf) + "  ";
        const std::string tail = std::string("  ") + param_buf;
        for (const std::string& c : m.commands) {
            const bool framed = c.size() >= head.size() + tail.size() && c.compare(0, head.size(), head) == 0 &&
                                c.compare(c.size() - tail.size(), tail.size(), tail) == 0;
            fuzz_check(framed, "a composed line is word, two blanks, name, two blanks, parameter",
                       [&] { return std::string(fuzz_visible(c)); });
            named.push_back(c.substr(head.size(), c.size() - head.size() - tail.size()));
        }
    }
    size_t entry = 0;
    for (const std::string& name : named) {
        while (entry < found_names.size() &&
               (marks[entry] != MARK_SELECTED || name != folder.part + found_names[entry])) {
            ++entry;
        }
        fuzz_check(entry < found_names.size(), "each command names a selected entry through the listing's part",
                   [&] { return std::string(fuzz_visible(name) + " with the pattern " + folder.pattern); });
        ++entry;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    scripted::reset();

    // Integers come from the end of the input, the keys from its front.
    const int count = in.ConsumeIntegralInRange<int>(0, MAX_ENTRIES);
    color_mode = in.ConsumeBool() ? 1 : 0;
    show_info = in.ConsumeBool() ? 1 : 0;
    for (int i = 0; i < KEY_DEF_COUNT; ++i) key_defs[i] = pick_definition(in);

    std::vector<std::unique_ptr<file_entry>> records;
    std::vector<uint8_t> attrs;
    // Entering a directory may cut its name in the record; the screen keeps it.
    std::vector<std::string> names;
    std::vector<std::string> found_names;
    for (int i = 0; i < count; ++i) {
        auto e = std::make_unique<file_entry>();
        e->attr = in.ConsumeIntegral<uint8_t>() & LISTED_ATTR_MASK;
        e->date = in.ConsumeIntegral<uint16_t>();
        e->time = in.ConsumeIntegral<uint16_t>();
        // A host file is at most 2^63 - 1 bytes.
        e->size = in.ConsumeIntegral<uint64_t>() >> in.ConsumeIntegralInRange<int>(1, 63);
        char found[13];
        if (e->attr & ATTR_DIRECTORY) {
            std::snprintf(found, sizeof found, "DIR%02d", i);
        } else {
            std::snprintf(found, sizeof found, "FILE%02d.TXT", i);
        }
        display_name(found, e->attr, e->name);
        e->name[NAME_WIDTH] = 0;
        attrs.push_back(e->attr);
        names.push_back(std::string(e->name, NAME_WIDTH));
        found_names.push_back(found);
        records.push_back(std::move(e));
    }
    // Where the listing was read, and the files of the same names around it.
    // The names are short, so that the title line stays clear of the
    // information area.
    const folder_choice& folder = FOLDERS[in.ConsumeIntegralInRange<size_t>(0, sizeof FOLDERS / sizeof FOLDERS[0] - 1)];
    scripted::machine& machine = scripted::state();
    machine.current_dir[2] = "W\\S";
    for (const char* dir : {"C:\\", "C:\\W", CURRENT_FOLDER, "C:\\W\\S\\D", "C:\\W\\S\\V", "B:\\", "B:\\V"}) {
        machine.directories[dir];
    }
    for (int i = 0; i < count; ++i) {
        const file_entry& e = *records[i];
        const uint32_t stamp = static_cast<uint32_t>(e.date) << 16 | e.time;
        const uint8_t attr = static_cast<uint8_t>(e.attr | (e.attr & ATTR_DIRECTORY ? 0 : ATTR_ARCHIVE));
        machine.directories[folder.listed].push_back(with_stamp(found_names[i], attr, stamp));
        if (e.attr & ATTR_DIRECTORY) {
            const std::string listed = folder.listed;
            machine.directories[listed + (listed.back() == '\\' ? "" : "\\") + found_names[i]];
            continue;
        }
        // Bit t: the name stands in target t; three bits each choose its stamp.
        const uint32_t placement = in.ConsumeIntegral<uint32_t>();
        for (int t = 0; t < TARGET_COUNT; ++t) {
            if (TARGETS[t].folder == std::string(folder.listed) || (placement >> t & 1) == 0) continue;
            machine.directories[TARGETS[t].folder].push_back(
                with_stamp(found_names[i], 0x20, stamp_near(stamp, placement >> (8 + 3 * t))));
        }
        // A file of the same name in the current folder, always of another stamp.
        if (folder.listed != std::string(CURRENT_FOLDER) && file_in(CURRENT_FOLDER, found_names[i]) == nullptr) {
            machine.directories[CURRENT_FOLDER].push_back(with_stamp(found_names[i], 0x20, stamp ^ 0x80000000u));
        }
    }
    const std::string keys = in.ConsumeRemainingBytesAsString();

    // Exactly count slots: an index past the last entry is an overflow.
    std::unique_ptr<file_entry*[]> table(new file_entry*[count > 0 ? count : 0]);
    for (int i = 0; i < count; ++i) table[i] = records[i].get();
    std::unique_ptr<char[]> pattern_buffer(new char[PATTERN_CAPACITY]());
    std::strcpy(pattern_buffer.get(), folder.pattern);
    const int16_t last_index = static_cast<int16_t>(count - 1);
    const int16_t start_show_info = show_info;

    const model_result expected = run_model(keys, attrs, key_defs, start_show_info);

    scripted::state().input = keys;
    scripted::state().find_patterns.clear();
    draw_grid(table.get(), last_index);
    draw_command_bar();
    const size_t browse_start = scripted::state().output.size();
    bool exited = false;
    int status = 0;
    try {
        browse(table.get(), last_index, pattern_buffer.get());
    } catch (const scripted::exit_called& e) {
        exited = true;
        status = e.status;
    }
    const std::string& out = scripted::state().output;

    for (int i = 0; i < count; ++i) {
        const uint8_t mark = records[i]->mark;
        fuzz_check(mark == 0 || mark == MARK_SELECTED, "a mark is 0 or \"S\"");
        fuzz_check(mark == 0 || (records[i]->attr & ATTR_DIRECTORY) == 0, "only files are selected",
                   [&] { return std::string("entry " + std::to_string(i)); });
        fuzz_check(mark == expected.marks[i], "the selection is the model's",
                   [&] { return std::string("entry " + std::to_string(i)); });
    }
    if (expected.how == ending::left_for_command) {
        const int16_t key = static_cast<int16_t>(fold(static_cast<unsigned char>(keys[expected.keys_read - 1])));
        if (key != '0' && key != 'w') check_batch(key, found_names, expected.marks, folder);
        return 0;  // the dialogue read on
    }

    fuzz_check(scripted::state().input_pos == expected.keys_read, "the loop reads the keys the model reads", [&] {
        return std::string(std::to_string(scripted::state().input_pos) + " read, " +
                           std::to_string(expected.keys_read) + " expected");
    });
    fuzz_check(show_info == expected.show_info, "p switches the information line");
    fuzz_check(count_bells(out.substr(browse_start)) == expected.bells, "one bell for each key without action");

    std::string drawn = out;
    if (expected.how == ending::entered_directory) {
        fuzz_check(!exited, "Enter on a directory returns to the refresh cycle");
        const auto& calls = scripted::state().change_dir_calls;
        fuzz_check(calls.size() == 1 && calls[0] == folder.part + found_names[expected.cursor],
                   "Enter on a directory changes into the one under the cursor, where it was listed",
                   [&] { return calls.empty() ? std::string("no change") : calls[0]; });
        // The folder entered is listed next, with the pattern's last part.
        fuzz_check(folder.part[0] == 0 || std::string(pattern_buffer.get()) == "*.*",
                   "Enter on a directory listed through a folder keeps the pattern's last part",
                   [&] { return std::string(pattern_buffer.get()); });
    } else {
        fuzz_check(exited && status == 1, "q and the end of input end the program with status 1");
        // The quit restores the screen: attributes off, init_seq, clear.
        const std::string restore = std::string(init_seq) + "\x1b[m\x1b[2J";
        fuzz_check(
            out.size() >= restore.size() && out.compare(out.size() - restore.size(), restore.size(), restore) == 0,
            "the quit ends with the screen reset and cleared",
            [&] { return std::string(fuzz_visible(out.substr(browse_start))); });
        drawn.resize(drawn.size() - 4);  // the screen as it stood before the final clear
    }

    show_on_screen(drawn);
    const screen_shadow::position at = screen_shadow::cursor();
    const std::string where = "cursor " + std::to_string(expected.cursor) + "; the terminal is at line " +
                              std::to_string(at.line + 1) + " column " + std::to_string(at.column + 1);
    fuzz_check(at.line == expected.row + 1 && at.column == expected.col_offset,
               "the console cursor stands on the first column of the cursor cell", [&] { return std::string(where); });
    for (int i = 0; i < count; ++i) {
        const int line = i / 5 + 1;
        const int column = i % 5 * 15;
        const std::string shown = shown_text(line, column, NAME_WIDTH);
        fuzz_check(shown == names[i], "every entry shows in its cell",
                   [&] { return std::string("entry " + std::to_string(i) + " shows \"" + shown + "\"; " + where); });
        const bool reverse = (screen_shadow::look_at(line, column) & screen_shadow::LOOK_REVERSE) != 0;
        const bool want_reverse = expected.looks[i] != LOOK_PLAIN;
        fuzz_check(reverse == want_reverse, "cells drawn as cursor or selected, and no others, are in reverse", [&] {
            return std::string("entry " + std::to_string(i) + (reverse ? " is" : " is not") + " in reverse; " + where +
                               "\nkeys " + fuzz_visible(keys) + "\nloop output " +
                               fuzz_visible(out.substr(browse_start)));
        });
    }
    if (count > 0 && show_info != 0) {
        char date[DATE_TEXT_CAPACITY];
        format_date(records[expected.cursor]->date, date);
        fuzz_check(shown_text(0, 42, 10) == std::string(date, 10), "the information line is the cursor entry's",
                   [&] { return std::string(where); });
    }
    if (show_info == 0) {
        fuzz_check(shown_text(0, 42, 37) == std::string(37, ' '), "with the information line off its area is blank");
    }
    return 0;
}
