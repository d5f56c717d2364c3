/*
 * Scans recorded output as raw bytes, without emulating a terminal, and picks out the sequences
 * and drawn texts it recognises. Small matchers test a single offset and return the length
 * matched, 0 for none, so that the scanners can step over what they found. stream_events tells
 * grid starts, closings, cells and composed lines apart by the bytes around them, and the name
 * queries filter its events. Of these, last_grid_names first cuts the last grid out of the stream,
 * while all_cell_names reads all of it.
 */
#include "support/screen_stream.h"

#include "support/dialogue_texts.h"
#include "support/visible.h"

namespace support {

namespace {

constexpr char ESC = '\x1b';
constexpr size_t CELL = 12;

// The program's whole vocabulary besides the attribute sequences.
const char* const KNOWN_SEQUENCES[] = {
    "\x1b[2J",  "\x1b[H",   "\x1b[K",   "\x1b[s",   "\x1b[u",   "\x1b[1A",  "\x1b[1B",
    "\x1b[22B", "\x1b[15C", "\x1b[15D", "\x1b[42C", "\x1b[57C", "\x1b[66C", "\x1b[75C",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An attribute sequence as set_color and the screen clear write it:
// "\e[m", "\e[0m", "\e[A;Cm" with one attribute digit and one or two
// colour digits. Its length, or 0.
size_t attribute_sequence(const std::string& out, size_t at) {
    if (out.compare(at, 3, "\x1b[m") == 0) return 3;
    size_t i = at + 2;
    if (out.compare(at, 2, "\x1b[") != 0 || i >= out.size() || !is_digit(out[i])) return 0;
    ++i;
    if (i < out.size() && out[i] == 'm') return i + 1 - at;
    if (i >= out.size() || out[i] != ';') return 0;
    ++i;
    size_t digits = 0;
    // Stops after two digits, so a third one stands where the 'm' is expected and the match fails:
    // "\e[1;33m" gives 7, "\e[1;133m" gives 0.
    while (i < out.size() && is_digit(out[i]) && digits < 2) {
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= out.size() || out[i] != 'm') return 0;
    return i + 1 - at;
}

size_t known_sequence(const std::string& out, size_t at) {
    if (size_t n = attribute_sequence(out, at)) return n;
    for (const char* seq : KNOWN_SEQUENCES) {
        const std::string s = seq;
        if (out.compare(at, s.size(), s) == 0) return s.size();
    }
    return 0;
}

bool plain_byte(unsigned char c) { return (c >= 0x20 && c < 0x7f) || c == '\r' || c == '\n' || c == '\a'; }

// The offset may equal the size of the output but not exceed it, since compare throws beyond that.
// Near the end it compares a shorter piece, which cannot equal a longer text.
bool starts_with_at(const std::string& out, size_t at, const std::string& text) {
    return out.compare(at, text.size(), text) == 0;
}

// The grid follows the screen clear, which a host console may follow with
// a move home.
const char GRID_START[] = "\x1b[m\x1b[2J\x1b[1B";
const char GRID_START_HOMED[] = "\x1b[m\x1b[2J\x1b[H\x1b[1B";

size_t grid_start_length(const std::string& out, size_t at) {
    // sizeof counts the array's closing zero byte, hence the - 1.
    if (starts_with_at(out, at, GRID_START)) return sizeof GRID_START - 1;
    if (starts_with_at(out, at, GRID_START_HOMED)) return sizeof GRID_START_HOMED - 1;
    return 0;
}

// Searches backwards for the screen clear and steps back over the 3 bytes of "\e[m" that open a
// grid start. A clear without the rest of the pattern is passed over for an earlier one.
size_t last_grid_start(const std::string& out) {
    size_t at = out.rfind("\x1b[2J");
    while (at != std::string::npos) {
        if (at >= 3 && grid_start_length(out, at - 3) != 0) return at - 3;
        // At 0 nothing earlier is left, and at - 1 would wrap round and search from the end again.
        if (at == 0) break;
        at = out.rfind("\x1b[2J", at - 1);
    }
    return std::string::npos;
}
const std::string CLOSING = "\n" + dialogue::CLOSING_TEXT;
const std::string COMPOSED_BEFORE = dialogue::WHITE;
const std::string COMPOSED_AFTER = dialogue::END + dialogue::CYAN;
const std::string& SELECTED_TEXT = dialogue::SELECTED_TEXT;

}  // namespace

std::vector<std::string> foreign_bytes(const std::string& out) {
    std::vector<std::string> found;
    size_t i = 0;
    while (i < out.size()) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == ESC) {
            if (size_t n = known_sequence(out, i)) {
                i += n;
                continue;
            }
        } else if (plain_byte(c)) {
            ++i;
            continue;
        }
        // Shows up to 20 bytes before the offending one and 20 from it on. The scan then moves on
        // by a single byte, so the printable rest of an unknown sequence passes as plain text:
        // "\e[5n" is reported once.
        const size_t from = i >= 20 ? i - 20 : 0;
        found.push_back("offset " + std::to_string(i) + ": " + visible(out.substr(from, 40)));
        ++i;
    }
    return found;
}

std::vector<stream_event> stream_events(const std::string& out) {
    std::vector<stream_event> events;
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] != ESC && out[i] != '\n') {
            ++i;
            continue;
        }
        // A grid start opens with an attribute sequence and the closing text with a newline, so
        // both must be tried before the general handling of those two.
        if (size_t n = grid_start_length(out, i)) {
            events.push_back({event_kind::listing, i, ""});
            i += n;
            continue;
        }
        if (starts_with_at(out, i, CLOSING)) {
            events.push_back({event_kind::closing, i, ""});
            i += CLOSING.size();
            continue;
        }
        if (out[i] == '\n') {
            ++i;
            continue;
        }
        const size_t seq = attribute_sequence(out, i);
        if (seq == 0) {
            ++i;
            continue;
        }
        const size_t text_start = i + seq;
        size_t text_end = text_start;
        while (text_end < out.size() && out[text_end] != ESC && out[text_end] != '\r') ++text_end;
        // A cell: 12 bytes and the gap of the grid, or 12 bytes and the
        // restore that ends a single cell's draw.
        const size_t length = text_end - text_start;
        // With its gap a grid cell is 15 bytes up to the next ESC, CR or end of output; a 12-byte
        // text counts only when the restore follows directly.
        const bool grid_cell = length == CELL + 3 && out.compare(text_start + CELL, 3, "   ") == 0;
        const bool single_cell = length == CELL && out.compare(text_end, 3, "\x1b[u") == 0;
        if (grid_cell || single_cell) {
            events.push_back({event_kind::cell, text_start, out.substr(text_start, CELL)});
            // Goes on at the end of the text, not beyond it, because the byte there may open the
            // next sequence.
            i = text_end;
            continue;
        }
        // The list of selected names has the look of a composed line.
        const bool selection_list = i >= SELECTED_TEXT.size() &&
                                    out.compare(i - SELECTED_TEXT.size(), SELECTED_TEXT.size(), SELECTED_TEXT) == 0;
        if (!selection_list && starts_with_at(out, i, COMPOSED_BEFORE) &&
            starts_with_at(out, text_end, COMPOSED_AFTER)) {
            events.push_back({event_kind::composed_line, text_start, out.substr(text_start, text_end - text_start)});
            i = text_end;
            continue;
        }
        // Only the attribute sequence is skipped, so that a newline inside the text after it can
        // still be found as the start of the closing text.
        i = text_start;
    }
    return events;
}

std::string without_blanks(const std::string& cell) {
    std::string out;
    for (char c : cell) {
        if (c != ' ') out += c;
    }
    return out;
}

std::vector<std::string> last_grid_names(const std::string& out) {
    const size_t start = last_grid_start(out);
    if (start == std::string::npos) return {};
    // The grid ends where the command bar is drawn.
    const size_t end = out.find("\x1b[H\x1b[22B", start);
    // Without a command bar the grid runs to the end of the stream. Event offsets then count from
    // the cut, but only the texts are used; they keep the drawing order and any repeats.
    const std::string grid = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> names;
    for (const stream_event& e : stream_events(grid)) {
        if (e.kind == event_kind::cell) names.push_back(without_blanks(e.text));
    }
    return names;
}

// The set holds a name once however often it was drawn, and in sorted order.
std::set<std::string> all_cell_names(const std::string& out) {
    std::set<std::string> names;
    for (const stream_event& e : stream_events(out)) {
        if (e.kind == event_kind::cell) names.insert(without_blanks(e.text));
    }
    return names;
}

}  // namespace support
