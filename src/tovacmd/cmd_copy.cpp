// COPY: files to a file, a directory or a drive, wild cards and "+"
// concatenation, each target written whole or not at all.
#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "host/paths.h"
#include "host_fs/drives.h"
#include "host_fs/paths.h"
#include "naming/matching.h"
#include "naming/names.h"
#include "tovacmd/command_line.h"
#include "tovacmd/copy_progress.h"
#include "tovacmd/dos_device.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/dos_text.h"
#include "tovacmd/file_open.h"
#include "tovacmd/file_replace.h"
#include "tovacmd/folder_names.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

namespace {

struct source_file {
    std::string shown;  // as COPY lists it: the typed path, then the DOS name
    std::string dos_name;
    named_file file;
    std::string host_name;  // "" for a device
};

struct copy_params {
    std::vector<std::string> sources;  // the parts joined by "+"
    std::string target;                // "" when none is given
};

enum class target_kind { directory, name_template, new_file, file };

struct copy_target {
    target_kind kind = target_kind::file;
    std::string dir_host;  // directory, name_template and new_file
    std::string pattern;   // name_template; the DOS name for new_file
    named_file file;       // file
    // directory, name_template and new_file: the folder's names, read
    // once, and the folder the new files are made in.
    folder_names names;
    new_files_folder made;
};

// The file the target gives to one source.
struct target_choice {
    named_file file;       // its host path "" when a template makes no valid name
    std::string dos_name;  // "" for the given file
    bool exists = true;    // an entry the folder's reading found (or the given file)
};

// "A+B C", "A + B C" and "A +B C" all name the sources A and B and the target C.
const char* parse_params(const command_args& args, copy_params* params) {
    std::vector<std::vector<std::string>> groups;
    bool joining = false;
    for (const std::string& word : args.words) {
        if (word.empty()) {
            continue;
        }
        const std::vector<std::string> parts = host::split_at(word, '+', host::empty_pieces::dropped);
        if (!groups.empty() && (joining || word.front() == '+')) {
            groups.back().insert(groups.back().end(), parts.begin(), parts.end());
        } else if (!parts.empty()) {
            groups.push_back(parts);
        }
        joining = word.back() == '+';
    }
    if (groups.empty()) {
        return MSG_PARAMETER_MISSING;
    }
    if (groups.size() > 2 || (groups.size() == 2 && groups[1].size() != 1)) {
        return MSG_TOO_MANY_PARAMETERS;
    }
    params->sources = groups[0];
    if (groups.size() == 2) {
        params->target = groups[1][0];
    }
    return "";
}

std::string shown_prefix(const std::string& search) {
    const size_t cut = search.find_last_of(":\\");
    return cut == std::string::npos ? std::string() : host_fs::upper_text(search.substr(0, cut + 1));
}

// The folders the sources are read from, each held open while COPY runs.
struct source_folders {
    std::deque<held_folder> open;
    // The folder dir_host held open; nullptr when it cannot be opened (its
    // files are then opened by path, and fail as they would).
    const host_fs::entry_folder* held(const std::string& dir_host) {
        for (const held_folder& folder : open) {
            if (folder.folder().path == dir_host) return folder.opened() ? &folder.folder() : nullptr;
        }
        const held_folder& folder = open.emplace_back(dir_host);
        return folder.opened() ? &folder.folder() : nullptr;
    }
};

// The files one source part names; the message when its drive or
// directory does not exist, else "".
const char* expand_source(const std::string& text, std::vector<source_file>* files, bool* wild,
                          source_folders* folders) {
    named_file device;
    if (names_device(text, &device)) {
        files->push_back({host_fs::upper_text(text), host_fs::upper_text(text), device, ""});
        return "";
    }
    std::string search;
    const dos_path path = resolve_search(text, &search);
    if (path.status != path_status::ok) {
        return path_status_message(path.status);
    }
    const bool many = host_fs::has_wild_cards(path.where.last);
    *wild = *wild || many;
    const std::string prefix = shown_prefix(search);
    // A folder whose files a wild card names is held open before the
    // search, so that the files are read in the folder that was searched;
    // a file named alone is opened through its folder as any other.
    const host_fs::entry_folder* folder = many ? folders->held(path.where.dir_host) : nullptr;
    for (found_file& file : find_files(path.where)) {
        std::string host_name = host::base_name(file.host_path);
        named_file source{std::move(file.host_path), false, folder};
        files->push_back({prefix + file.dos_name, file.dos_name, std::move(source), std::move(host_name)});
    }
    return "";
}

const char* find_target(const std::string& text, copy_target* target) {
    if (names_device(text, &target->file)) {
        return "";
    }
    const dos_path path = resolve_path(text);
    if (path.status != path_status::ok) {
        return path_status_message(path.status);
    }
    const host_fs::resolved& where = path.where;
    if (where.last.empty()) {
        target->kind = target_kind::directory;
        target->dir_host = where.dir_host;
    } else if (is_directory_entry(where)) {
        target->kind = target_kind::directory;
        target->dir_host = where.host_path;
    } else if (host_fs::has_wild_cards(where.last)) {
        target->kind = target_kind::name_template;
        target->dir_host = where.dir_host;
        target->pattern = where.last;
    } else if (where.exists) {
        target->file.host_path = where.host_path;
    } else {
        target->kind = target_kind::new_file;
        target->dir_host = where.dir_host;
        target->pattern = name_for_new_entry(where.last);
        if (target->pattern.empty()) {
            return MSG_CREATION_ERROR;
        }
    }
    return "";
}

// The copy of file named dos_name in dir_host. A copy that keeps the
// source's DOS name (a directory as target, a template that gives the name
// back, the update copy's "copy X DIR\X") is created under the source's
// host name, so a long name survives and shows the same DOS name. A device
// name is the device there too.
target_choice copy_path_in(const folder_names& names, const std::string& dos_name, const source_file& file) {
    target_choice copy;
    if (dos_name.empty() || names_device(copy.dos_name = dos_name, &copy.file)) {
        return copy;
    }
    const bool keeps_name = host_fs::upper_text(dos_name) == host_fs::upper_text(file.dos_name);
    copy.file.host_path = host_path_for(names, dos_name, keeps_name ? file.host_name : std::string(), &copy.exists);
    return copy;
}

target_choice target_file_for(const copy_target& target, const source_file& file) {
    switch (target.kind) {
        case target_kind::directory: return copy_path_in(target.names, file.dos_name, file);
        case target_kind::name_template:
            return copy_path_in(target.names, name_from_template(file.dos_name, target.pattern), file);
        case target_kind::new_file: return copy_path_in(target.names, target.pattern, file);
        case target_kind::file: break;
    }
    target_choice given;
    given.file = target.file;
    return given;
}

// What stands in the way of writing the target, "" for nothing.
const char* target_refusal(const named_file& target) {
    if (target.host_path.empty()) {
        return MSG_CREATION_ERROR;
    }
    switch (write_refusal(target)) {
        case 0: return "";
        case EACCES: return MSG_ACCESS_DENIED;
        default: return MSG_CREATION_ERROR;
    }
}

// Ends COPY as DOS does, with the count of files written even after a
// failure; a message names the failure. What it made is on disk first.
int finish(size_t copied, const char* message, copy_target* target = nullptr) {
    progress_stop();
    const char* unsynced = target == nullptr ? "" : replace_message(target->made.sync());
    if (*message == '\0') {
        message = unsynced;
    }
    const bool failed = *message != '\0';
    if (failed) {
        out_line(message);
    }
    const std::string count = std::to_string(copied);
    out_line(std::string(count.size() < 9 ? 9 - count.size() : 0, ' ') + count + MSG_FILES_COPIED);
    return failed ? 1 : 0;
}

// One target from one or more sources; a copy of a single file keeps its
// stamp. A name the folder's reading did not find is no file of any
// source, nor anything that refuses writing.
const char* copy_one(const std::vector<const source_file*>& sources, const target_choice& choice, copy_target* target,
                     bool show_names) {
    const named_file& file = choice.file;
    if (choice.exists && sources.size() == 1 && same_host_entry(sources[0]->file.host_path, file.host_path)) {
        return MSG_ONTO_ITSELF;
    }
    const char* refusal = choice.exists || file.host_path.empty() ? target_refusal(file) : "";
    if (*refusal != '\0') {
        return refusal;
    }
    if (file.device) {
        progress_stop();  // the data goes to the screen itself
    }
    replace_request request;
    request.target = file;
    request.keep_stamp = sources.size() == 1;
    request.folder = &target->made;
    request.known_new = !choice.exists;
    for (const source_file* source : sources) {
        if (show_names) {
            progress_erase();
            out_line(source->shown);
        }
        request.sources.push_back(source->file);
    }
    const char* problem = replace_message(replace_file(request));
    if (*problem == '\0' && !choice.dos_name.empty() && !file.device) {
        target->names.added(choice.dos_name, host::base_name(file.host_path));
    }
    return problem;
}

// Counts the copy's bytes for the progress line, when its standard output
// is a terminal and neither end is a device: a device as source reads the
// keyboard, as target writes the screen.
void start_progress(const std::vector<source_file>& files, const copy_target& target) {
    if (target.kind == target_kind::file && target.file.device) {
        return;
    }
    uint64_t total = 0;
    for (const source_file& file : files) {
        struct stat info;
        if (file.file.device) {
            return;
        }
        // Only the figure shown depends on it: a file that is gone by now
        // fails its copy, not the count.
        if (stat(file.file.host_path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            total += static_cast<uint64_t>(info.st_size);
        }
    }
    progress_start(total);
}

}  // namespace

int cmd_copy(const std::string& tail) {
    const command_args args = split_args(tail);
    if (!params_fit(args, 1, ANY_NUMBER, {"/A", "/B", "/V"})) {
        return 1;
    }
    copy_params params;
    const char* problem = parse_params(args, &params);
    if (*problem != '\0') {
        out_line(problem);
        return 1;
    }

    std::vector<source_file> files;
    source_folders folders;
    bool wild = false;
    for (const std::string& source : params.sources) {
        problem = expand_source(source, &files, &wild, &folders);
        if (*problem != '\0') {
            return finish(0, problem);
        }
    }
    if (files.empty()) {
        return finish(0, MSG_FILE_NOT_FOUND);
    }
    const bool joined = params.sources.size() > 1;

    copy_target target;
    if (!params.target.empty()) {
        problem = find_target(params.target, &target);
        if (*problem != '\0') {
            return finish(0, problem);
        }
    } else if (joined) {
        target.file = files.front().file;  // "COPY A+B" appends to A
    } else {
        target.kind = target_kind::directory;
        target.dir_host = host_fs::current_host_dir(host_fs::default_drive());
    }

    if (target.kind != target_kind::file) {
        target.names.read(target.dir_host);
        target.made.open(target.dir_host);
    }
    if (progress_wanted()) {
        start_progress(files, target);
    }
    const bool show_names = wild || joined;
    const bool one_file = target.kind == target_kind::file || target.kind == target_kind::new_file;
    if (joined || (wild && one_file)) {
        std::vector<const source_file*> all;
        for (const source_file& file : files) {
            all.push_back(&file);
        }
        problem = copy_one(all, target_file_for(target, files.front()), &target, show_names);
        return finish(*problem == '\0' ? 1 : 0, problem, &target);
    }
    size_t copied = 0;
    for (const source_file& file : files) {
        problem = copy_one({&file}, target_file_for(target, file), &target, show_names);
        if (*problem != '\0') {
            return finish(copied, problem, &target);
        }
        ++copied;
    }
    return finish(copied, "", &target);
}
