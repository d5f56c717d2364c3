// COPY: files to a file, a directory or a drive, wild cards and "+"
// concatenation, each target written whole or not at all.
#include "host/paths.h"
#include "host_fs/drives.h"
#include "host_fs/matching.h"
#include "host_fs/names.h"
#include "host_fs/paths.h"
#include "tovacmd/command_line.h"
#include "tovacmd/dos_device.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/dos_text.h"
#include "tovacmd/file_open.h"
#include "tovacmd/file_replace.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/params.h"

#include <cerrno>
#include <vector>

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

// The files one source part names; the message when its drive or
// directory does not exist, else "".
const char* expand_source(const std::string& text, std::vector<source_file>* files, bool* wild) {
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
    *wild = *wild || host_fs::has_wild_cards(path.where.last);
    const std::string prefix = shown_prefix(search);
    for (found_file& file : find_files(path.where)) {
        std::string host_name = host::base_name(file.host_path);
        files->push_back({prefix + file.dos_name, file.dos_name, {std::move(file.host_path)}, std::move(host_name)});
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
named_file copy_path_in(const std::string& dir_host, const std::string& dos_name, const source_file& file) {
    named_file copy;
    if (dos_name.empty() || names_device(dos_name, &copy)) {
        return copy;
    }
    const bool keeps_name = host_fs::upper_text(dos_name) == host_fs::upper_text(file.dos_name);
    copy.host_path = host_path_for(dir_host, dos_name, keeps_name ? file.host_name : std::string());
    return copy;
}

// The file the target gives to one source; its host path "" when a
// template makes no valid name of it.
named_file target_file_for(const copy_target& target, const source_file& file) {
    switch (target.kind) {
        case target_kind::directory: return copy_path_in(target.dir_host, file.dos_name, file);
        case target_kind::name_template:
            return copy_path_in(target.dir_host, name_from_template(file.dos_name, target.pattern), file);
        case target_kind::new_file: return copy_path_in(target.dir_host, target.pattern, file);
        case target_kind::file: break;
    }
    return target.file;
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

const char* replace_message(replace_result result) {
    switch (result) {
        case replace_result::ok: return "";
        case replace_result::source_missing: return MSG_FILE_NOT_FOUND;
        case replace_result::source_denied:
        case replace_result::target_denied: return MSG_ACCESS_DENIED;
        case replace_result::target_failed: return MSG_CREATION_ERROR;
        case replace_result::disk_full: return MSG_DISK_FULL;
    }
    return MSG_CREATION_ERROR;
}

// Ends COPY as DOS does, with the count of files written even after a
// failure; a message names the failure.
int finish(size_t copied, const char* message) {
    const bool failed = *message != '\0';
    if (failed) {
        out_line(message);
    }
    const std::string count = std::to_string(copied);
    out_line(std::string(count.size() < 9 ? 9 - count.size() : 0, ' ') + count + MSG_FILES_COPIED);
    return failed ? 1 : 0;
}

// One target from one or more sources; a copy of a single file keeps its stamp.
const char* copy_one(const std::vector<const source_file*>& sources, const named_file& target, bool show_names) {
    if (sources.size() == 1 && same_host_entry(sources[0]->file.host_path, target.host_path)) {
        return MSG_ONTO_ITSELF;
    }
    const char* refusal = target_refusal(target);
    if (*refusal != '\0') {
        return refusal;
    }
    replace_request request;
    request.target = target;
    request.keep_stamp = sources.size() == 1;
    for (const source_file* source : sources) {
        if (show_names) {
            out_line(source->shown);
        }
        request.sources.push_back(source->file);
    }
    return replace_message(replace_file(request));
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
    bool wild = false;
    for (const std::string& source : params.sources) {
        problem = expand_source(source, &files, &wild);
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

    const bool show_names = wild || joined;
    const bool one_file = target.kind == target_kind::file || target.kind == target_kind::new_file;
    if (joined || (wild && one_file)) {
        std::vector<const source_file*> all;
        for (const source_file& file : files) {
            all.push_back(&file);
        }
        problem = copy_one(all, target_file_for(target, files.front()), show_names);
        return finish(*problem == '\0' ? 1 : 0, problem);
    }
    size_t copied = 0;
    for (const source_file& file : files) {
        problem = copy_one({&file}, target_file_for(target, file), show_names);
        if (*problem != '\0') {
            return finish(copied, problem);
        }
        ++copied;
    }
    return finish(copied, "");
}
