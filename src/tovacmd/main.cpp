// tovacmd: the host machine's command interpreter, started as COMMAND is:
// "tovacmd /c TEXT" carries out TEXT and ends with its status.
#include <csignal>
#include <string>

#include "host/io.h"
#include "host_fs/start_up.h"
#include "naming/code_page.h"
#include "tovacmd/command_runner.h"
#include "tovacmd/exit_status.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"

namespace {

bool is_run_switch(const std::string& arg) {
    return arg.size() >= 2 && arg[0] == '/' && (arg[1] == 'c' || arg[1] == 'C');
}

// The text after "/c": glued to it ("/cdir") or in the arguments after it,
// one or several, joined by blanks. False when there is no "/c".
bool command_text(int argc, char** argv, std::string* text) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!is_run_switch(arg)) {
            continue;
        }
        *text = arg.substr(2);
        for (int j = i + 1; j < argc; ++j) {
            if (!text->empty()) {
                *text += ' ';
            }
            *text += argv[j];
        }
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    host::open_standard_descriptors();
    // A closed pipe ends our output, not the interpreter: the write fails
    // and the command goes on to its end and its status.
    signal(SIGPIPE, SIG_IGN);
    // A file-size limit is one more way for a disk to be full: the write
    // fails and COPY says so, rather than the process dying unheard.
    signal(SIGXFSZ, SIG_IGN);
    std::string text;
    if (!command_text(argc, argv, &text)) {
        out_line(MSG_USAGE);
        exit_with(1);
    }
    host_fs::start_on_host("tovacmd", 1);
    // The command comes in UTF-8 and is read in the code page; a character
    // it lacks would name no file, or another.
    std::string dos_text;
    if (!host_fs::dos_from_utf8(text, &dos_text)) {
        host_fs::refuse_to_start("tovacmd", 1, "the command holds a character the DOS code page lacks");
    }
    exit_with(run_command_line(dos_text));
}
