// DEL and ERASE: the files a name or wild card matches; "*.*" asks first.
#include "dos_vocabulary/dos_types.h"
#include "host/paths.h"
#include "host_fs/files.h"
#include "naming/matching.h"
#include "tovacmd/command_line.h"
#include "tovacmd/console_input.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

namespace {

enum class answer { yes, no, none };

answer ask_are_you_sure() {
    for (;;) {
        out_text(MSG_ARE_YOU_SURE);
        std::string line;
        const bool got = read_answer_line(&line);
        if (!stdin_is_terminal()) {
            out_line();  // nobody echoed the answer's line end
        }
        if (!got) {
            return answer::none;
        }
        const size_t first = line.find_first_not_of(" \t");
        const char c = first == std::string::npos ? '\0' : line[first];
        if (c == 'Y' || c == 'y') {
            return answer::yes;
        }
        if (c == 'N' || c == 'n') {
            return answer::no;
        }
    }
}

}  // namespace

int cmd_del(const std::string& tail) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 1, 1)) {
        return 1;
    }
    std::string search;
    const dos_path path = resolve_search(args.words[0], &search);
    if (path.status != path_status::ok) {
        out_line(path_status_message(path.status));
        return 1;
    }
    if (host_fs::matches_every_name(path.where.last)) {
        const answer reply = ask_are_you_sure();
        if (reply != answer::yes) {
            return reply == answer::no ? 0 : 1;
        }
    }
    const held_folder folder(path.where.dir_host);
    const std::vector<found_file> files = find_files(path.where);
    if (files.empty()) {
        out_line(MSG_FILE_NOT_FOUND);
        return 1;
    }
    int status = 0;
    for (const found_file& file : files) {
        // Only the file found: not another that has taken its name since.
        if ((file.info.attr & ATTR_READ_ONLY) != 0 ||
            !host_fs::remove_entry_in(folder.folder(), host::base_name(file.host_path), file.info.identity)) {
            out_line(MSG_ACCESS_DENIED);
            status = 1;
        }
    }
    return status;
}
