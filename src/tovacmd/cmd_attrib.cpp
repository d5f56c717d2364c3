// ATTRIB: shows the attributes of the files a name or wild card matches,
// hidden and system ones too, or of a folder named by itself, or changes
// them through the same host_fs
// code as Tova's attribute change, so that every holder of the bits (the
// mode, user.DOSATTRIB, the volume's own word) agrees; only the files
// found are changed, never one that took a name since.
#include <cctype>

#include "dos_vocabulary/dos_types.h"
#include "host/paths.h"
#include "host_fs/attributes.h"
#include "host_fs/scan.h"
#include "naming/matching.h"
#include "naming/names.h"
#include "tovacmd/command_line.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

namespace {

// The bits a "+X" or "-X" word names; 0 for any other letter.
uint8_t attribute_bit(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'R': return ATTR_READ_ONLY;
        case 'A': return ATTR_ARCHIVE;
        case 'S': return ATTR_SYSTEM;
        case 'H': return ATTR_HIDDEN;
        default: return 0;
    }
}

// "  A  SHR     C:\DIR\NAME.EXT": each letter in its own column, a blank
// where the bit is clear, then the full DOS path.
std::string attribute_line(uint8_t attr, const std::string& dos_path) {
    std::string line = "             ";
    if ((attr & ATTR_ARCHIVE) != 0) line[2] = 'A';
    if ((attr & ATTR_SYSTEM) != 0) line[5] = 'S';
    if ((attr & ATTR_HIDDEN) != 0) line[6] = 'H';
    if ((attr & ATTR_READ_ONLY) != 0) line[7] = 'R';
    return line + dos_path;
}

// A folder named by itself, without wild cards, is that folder, as DOS's
// ATTRIB and Windows clients take it; a drive, "." or ".." name none.
bool folder_named(const dos_path& named) {
    return named.status == path_status::ok && !named.where.last.empty() && !host_fs::has_wild_cards(named.where.last) &&
           is_directory_entry(named.where);
}

std::vector<found_file> the_folder(const host_fs::resolved& where) {
    found_file folder;
    folder.host_path = where.host_path;
    folder.dos_name = host_fs::dos_name_of(where.dir_host, host::base_name(where.host_path));
    if (!entry_info_of(folder.host_path, &folder.info)) return {};
    return {folder};
}

}  // namespace

int cmd_attrib(const std::string& tail) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 0, ANY_NUMBER)) {
        return 1;
    }
    uint8_t to_set = 0;
    uint8_t to_clear = 0;
    std::string given;
    for (const std::string& word : args.words) {
        if (word.size() == 2 && (word[0] == '+' || word[0] == '-')) {
            const uint8_t bit = attribute_bit(word[1]);
            if (bit == 0) {
                out_line(MSG_INVALID_PARAMETER);
                return 1;
            }
            // The last word for a bit counts.
            (word[0] == '+' ? to_set : to_clear) |= bit;
            (word[0] == '+' ? to_clear : to_set) &= static_cast<uint8_t>(~bit);
            continue;
        }
        if (!given.empty()) {
            out_line(MSG_TOO_MANY_PARAMETERS);
            return 1;
        }
        given = word;
    }
    std::string search;
    const dos_path named = resolve_path(given);
    const bool folder_itself = folder_named(named);
    const dos_path path = folder_itself ? named : resolve_search(given.empty() ? std::string("*.*") : given, &search);
    if (path.status != path_status::ok) {
        out_line(path_status_message(path.status));
        return 1;
    }
    const std::vector<found_file> files = folder_itself ? the_folder(named.where) : find_files(path.where, true);
    if (files.empty()) {
        out_line(std::string(MSG_FILE_NOT_FOUND) + " - " + host_fs::upper_text(given.empty() ? "*.*" : given));
        return 1;
    }
    const std::string letter(1, static_cast<char>('A' + path.where.drive));
    const std::string folder = path.where.dir_dos.empty() ? "" : host_fs::upper_text(path.where.dir_dos) + "\\";
    const bool changing = (to_set | to_clear) != 0;
    int status = 0;
    for (const found_file& file : files) {
        if (!changing) {
            out_line(attribute_line(file.info.attr, letter + ":\\" + folder + file.dos_name));
            continue;
        }
        const uint8_t kept = file.info.attr & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
        const uint8_t wanted = static_cast<uint8_t>((kept & ~to_clear) | to_set);
        if (wanted != kept && !host_fs::set_found_attributes(file.host_path, file.info, wanted)) {
            out_line(MSG_ACCESS_DENIED + std::string(" - ") + letter + ":\\" + folder + file.dos_name);
            status = 1;
        }
    }
    return status;
}
