// REN and RENAME: files renamed within their directory, wild cards in
// either name; an existing name is never overwritten.
#include "host/paths.h"
#include "host_fs/exchange.h"
#include "host_fs/files.h"
#include "naming/names.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/dos_text.h"
#include "tovacmd/folder_names.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

int cmd_ren(const std::string& tail) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 2, 2)) {
        return 1;
    }
    const std::string& new_name = args.words[1];
    if (new_name.find_first_of(":\\") != std::string::npos) {
        out_line(MSG_INVALID_PARAMETER);
        return 1;
    }
    const dos_path path = resolve_path(args.words[0]);
    if (path.status == path_status::name_not_found) {
        out_line(MSG_DUPLICATE_OR_NOT_FOUND);
        return 1;
    }
    if (path.status != path_status::ok) {
        out_line(path_status_message(path.status));
        return 1;
    }
    // The whole list first: names given now must not be found again.
    const held_folder folder(path.where.dir_host);
    const std::vector<found_file> files = find_files(path.where);
    if (files.empty()) {
        out_line(MSG_DUPLICATE_OR_NOT_FOUND);
        return 1;
    }
    // The folder's names read once, and kept as the renames change them.
    folder_names names;
    names.read(path.where.dir_host);
    int status = 0;
    bool renamed = false;
    for (const found_file& file : files) {
        const std::string target = name_from_template(file.dos_name, new_name);
        const std::string new_host_name = host_fs::lower_text(target);
        // A folder whose names cannot be read cannot show that the new
        // name is free.
        bool refused = false;
        if (target.empty() || !names.known() || !names.host_name_of(target, &refused).empty() ||
            !host_fs::rename_entry_in(folder.folder(), host::base_name(file.host_path), file.info.identity,
                                      new_host_name)) {
            out_line(MSG_DUPLICATE_OR_NOT_FOUND);
            status = 1;
            continue;
        }
        names.removed(file.dos_name);
        names.added(target, new_host_name);
        renamed = true;
    }
    // The renames on disk once for the command, not a sync each; a failed
    // sync undoes none of them.
    if (renamed) {
        host_fs::sync_folder(folder.folder().fd);
    }
    return status;
}
