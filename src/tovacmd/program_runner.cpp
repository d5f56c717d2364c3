#include "tovacmd/program_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/paths.h"
#include "host/process.h"
#include "host_fs/child_environment.h"
#include "host_fs/drives.h"
#include "host_fs/exchange.h"
#include "host_fs/files.h"
#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "naming/code_page.h"
#include "naming/matching.h"
#include "naming/names.h"
#include "tovacmd/command_line.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/exit_status.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"

namespace {

// The interpreter ignores some of these itself; a program gets them all as
// a program started from a shell would.
const std::vector<int> CHILD_DEFAULT_SIGNALS = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ};

std::vector<std::string> candidate_names(const std::string& name) {
    std::vector<std::string> names = {host_fs::upper_text(name)};
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        for (const char* ext : {".COM", ".EXE", ".BAT"}) {
            names.push_back(names[0] + ext);
        }
        return names;
    }
    const std::string ext = names[0].substr(dot);
    if (ext == ".COM" || ext == ".EXE" || ext == ".BAT") {
        names.push_back(names[0].substr(0, dot));
    }
    return names;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The program the names give in dir_host; nothing when no file there has
// one of them. Where the first file found decides (the current folder, a
// folder given), a file that is no program gives "", so that the command
// word never runs another program than the file of that name; on PATH
// such a file is passed over.
std::optional<std::string> find_in(const std::string& dir_host, const std::vector<std::string>& names,
                                   bool first_file_decides) {
    for (const std::string& name : names) {
        // A name the listing showed whose file is gone or replaced ends the
        // search: neither another candidate nor PATH stands in for it.
        if (host_fs::name_refused(dir_host, name)) {
            return std::string();
        }
        const std::string host_name = host_fs::lookup(dir_host, name);
        if (!host_name.empty() && host_name != "." && host_name != "..") {
            const std::string path = host::path_in(dir_host, host_name);
            if (host::is_executable_file(path)) {
                return path;
            }
            if (first_file_decides && !is_directory(path)) {
                return std::string();
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> path_dirs() {
    std::vector<std::string> dirs;
    const char* path = std::getenv("PATH");
    for (std::string dir : host::split_at(path == nullptr ? "" : path, ':', host::empty_pieces::dropped)) {
        while (dir.size() > 1 && dir.back() == '/') {
            dir.pop_back();
        }
        dirs.push_back(dir);
    }
    return dirs;
}

}  // namespace

std::string find_program(const std::string& word) {
    if (word.find_first_of(":\\") != std::string::npos) {
        const dos_path path = resolve_path(word);
        if (path.status != path_status::ok || path.where.last.empty() || host_fs::has_wild_cards(path.where.last)) {
            return {};
        }
        return find_in(path.where.dir_host, candidate_names(path.where.last), true).value_or("");
    }
    if (host_fs::has_wild_cards(word)) {
        return {};
    }
    const std::vector<std::string> names = candidate_names(word);
    if (auto here = find_in(host_fs::current_host_dir(host_fs::default_drive()), names, true)) {
        return *here;
    }
    for (const std::string& dir : path_dirs()) {
        if (auto found = find_in(dir, names, false)) {
            return *found;
        }
    }
    return {};
}

std::vector<std::string> host_arguments(const std::string& tail) {
    std::vector<std::string> args = split_program_args(tail);
    for (std::string& arg : args) {
        // Host programs read UTF-8; an entry's DOS name becomes its host path.
        const std::string dos_arg = arg;
        arg = host_fs::utf8_from_dos(dos_arg);
        // A switch ("/X", "/") is handed on as typed, whatever file the
        // services would take it for.
        if (arg.empty() || arg.front() == '/' || host_fs::has_wild_cards(dos_arg)) {
            continue;
        }
        const dos_path path = resolve_path(dos_arg);
        if (path.status != path_status::ok) {
            continue;
        }
        if (path.where.exists) {
            arg = path.where.host_path;
        } else if (path.where.last.empty()) {
            arg = path.where.dir_host;
        }
    }
    return args;
}

int run_program(const std::string& host_path, const std::vector<std::string>& args) {
    // The program found is opened (through the listing's pins) and the
    // opened file is what runs: a file swapped in under its name since
    // the lookup never does.
    const int program = host_fs::open_entry(host_path, O_PATH);
    struct stat info;
    if (program < 0 || fstat(program, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (program >= 0) {
            close(program);
        }
        out_line(MSG_BAD_COMMAND);
        return NOT_STARTED | 1;
    }
    std::vector<std::string> argv = {host_path};
    argv.insert(argv.end(), args.begin(), args.end());
    host::spawn_options options;
    options.default_signals = CHILD_DEFAULT_SIGNALS;
    options.unblock_all = true;
    options.program_fd = program;
    out_flush();
    host::child_process child(argv, host_fs::child_environment(), options);
    close(program);
    if (!child.forked()) {
        out_line(MSG_BAD_COMMAND);
        return NOT_STARTED | 1;
    }
    const int status = status_of(&child);
    if (child.exec_error() != 0) {
        out_line(child.exec_error() == EACCES ? MSG_ACCESS_DENIED : MSG_BAD_COMMAND);
        return NOT_STARTED | 1;
    }
    return status;
}
