// Start, memory and end of the program on the host.
#include "host/process.h"

#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "console_output.h"
#include "dos/dos.h"
#include "host/io.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/terminal_modes.h"
#include "host/terminal_text.h"
#include "host_fs/start_up.h"
#include "screen_events.h"
#include "screen_size.h"

namespace {

// The first executable of that name in PATH's folders, "" for none. An
// empty or relative folder means the working directory, as to a shell;
// with relative_folders false such folders are passed over.
std::string on_path(const std::string& name, bool relative_folders) {
    const char* path = getenv("PATH");
    for (const std::string& dir : host::split_at(path ? path : "", ':', host::empty_pieces::kept)) {
        if ((dir.empty() || dir[0] != '/') && !relative_folders) continue;
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (host::is_executable_file(candidate)) return candidate;
    }
    return "";
}

// The running program's own path: the kernel's word for it where there is
// one, else argv[0] as the shell found it (beside the working directory or
// on PATH).
std::string own_path(const char* argv0) {
    char link[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
    if (n > 0) return std::string(link, static_cast<size_t>(n));
    if (argv0 == nullptr || argv0[0] == 0) return "";
    std::string name = argv0;
    if (name.find('/') == std::string::npos) {
        name = on_path(name, true);
        if (name.empty()) return "";
    }
    // Made absolute now: the working directory moves with the current
    // directory later on.
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved)) return resolved;
    return name;
}

// COMSPEC is taken once, at start, so that the interpreter is never a
// file of the folder being browsed: an absolute path stays; a bare name is
// looked up in PATH's absolute folders and becomes the path found; anything
// else, or a name found nowhere, names no interpreter (the empty text). A
// COMSPEC set to nothing stays so. Unset, it is the interpreter installed
// beside the program, as DOS sets COMSPEC when it boots.
void resolve_comspec(const char* argv0) {
    if (const char* given = getenv("COMSPEC")) {
        const std::string name = given;
        if (name.empty() || name[0] == '/') return;
        const std::string found = name.find('/') == std::string::npos ? on_path(name, false) : "";
        setenv("COMSPEC", found.c_str(), 1);
        return;
    }
    std::string self = own_path(argv0);
    if (self.empty()) return;
    std::string interpreter = host::parent_of(self) + "/tovacmd";
    setenv("COMSPEC", interpreter.c_str(), 1);
}

// A break or a kill from the user also takes the screen away, once the
// terminal has its modes back; a hang-up or a closed pipe leaves nobody to
// show it to, but a terminal still there gets the shell's screen back.
void leave_screen_on(int sig) {
    if (sig == SIGINT || sig == SIGQUIT || sig == SIGTERM) {
        console::leave_screen();
    } else {
        console::leave_alternate_screen();
    }
}

}  // namespace

void dos_start(int argc, char** argv) {
    host::open_standard_descriptors();
    host_fs::start_on_host("tova", 2);
    char message[160];
    if (screen_too_small(message, sizeof message)) host_fs::refuse_to_start("tova", 2, message);
    resolve_comspec(argc > 0 ? argv[0] : nullptr);
    host::terminal::start(leave_screen_on);
    // A stop hands the shell its own screen; the continue takes this one
    // back, and the repaint asked by the continue fills it.
    host::terminal::around_stops(console::leave_screen, console::take_alternate_screen_back);
    console::start();
    screen_events::start();
    host::terminal_text_start();
}

void* dos_alloc(size_t size) { return calloc(1, size); }

// The common convention of terminal programs: NO_COLOR set to any text.
int dos_no_color_asked() {
    const char* no_color = getenv("NO_COLOR");
    return no_color != nullptr && no_color[0] != 0 ? 1 : 0;
}

void dos_exit(int status) {
    console::flush_output();
    console::leave_alternate_screen();
    host::terminal::restore();
    _exit(status);
}
