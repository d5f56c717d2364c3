// What TOVA.COM must show for a directory of a FAT image, worked out from
// the image's own directory entries: the grid in listing order with each
// entry's colour, and the information line of an entry. Colour mode.
#pragma once
#include <string>
#include <vector>

#include "fat_image.h"

namespace fat_screen {

using fat_image::dir_entry;

// The 12-character form a name is listed in: 'READ    .ME ' for files,
// the name whole for a plain directory ('SUB.DIR     '). A file without
// an extension shows its dot ('NOEXT   .   '): DOSBox 0.74's find first
// gives it as "NOEXT.".
std::string display_form(const dir_entry& e);

// What a scan takes (every entry but a volume label; the first 99 in
// directory order), directories first, each group by name.
std::vector<dir_entry> listing_order(const std::vector<dir_entry>& entries);

// The cell's colour sequence, e.g. "\e[0;32m" ("\e[7;32m" under the cursor).
std::string cell_colour(const dir_entry& e, bool cursor);

// The four fields of the information line.
std::string attr_letters(uint8_t attr);
std::string date_text(uint16_t date);  // "1989-03-15(WED)"
std::string time_text(uint16_t time);  // "14:05:32"
std::string size_text(uint64_t size);  // right-aligned in 8

// The grid as drawn after a clear: the cells, five to a line.
std::string grid(const std::vector<dir_entry>& listed);
// The information line of an entry and its cell under the cursor.
std::string cursor_cell(const dir_entry& e);
// The title line from the program's title on: drive, directory (as DOS
// gives it, without the leading backslash), pattern; the free figure is
// FREE_MARK.
std::string title(char drive, const std::string& dir, const std::string& pattern);
constexpr const char FREE_MARK[] = "{{free}}";

// The output with the free figure of every title line replaced by
// FREE_MARK; each figure replaced goes to figures.
std::string mask_free(const std::string& output, std::vector<long long>* figures);

// The whole first screen of a listing, from the grid's clear to the first
// cursor cell, with the free figure masked; a listing cut at 99 of the
// matched entries says how many there are at the end of the status line.
std::string listing_screen(const std::vector<dir_entry>& listed, char drive, const std::string& dir,
                           const std::string& pattern, size_t matched = 0);

}  // namespace fat_screen
