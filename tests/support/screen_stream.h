// Reading tova's output as the byte stream it is: which escape sequences
// it holds, which names were drawn in the grid's 12-character cells, and
// which command lines were composed, in the order they came.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace support {

// Every byte that is neither plain printable ASCII, CR, LF, BEL nor the
// start of one of the program's own escape sequences, each described with
// its offset and the bytes around it. Empty when the stream is clean.
std::vector<std::string> foreign_bytes(const std::string& out);

enum class event_kind {
    listing,        // a new grid begins: the screen was cleared for it
    cell,           // a 12-character name drawn in a cell
    composed_line,  // a command line shown before it is confirmed and run
    closing,        // the closing text of a batch
};

struct stream_event {
    event_kind kind;
    size_t offset;
    std::string text;  // the cell as drawn, or the composed line
};

std::vector<stream_event> stream_events(const std::string& out);

// The names drawn in the last grid of the stream, blanks removed.
std::vector<std::string> last_grid_names(const std::string& out);
// Every name drawn in any cell of the stream, blanks removed.
std::set<std::string> all_cell_names(const std::string& out);

// The name a cell shows, its blanks removed ("READ    .ME " gives "READ.ME").
std::string without_blanks(const std::string& cell);

}  // namespace support
