// tovacmd: the host machine's command interpreter, started as COMMAND is:
// "tovacmd /c TEXT" carries out TEXT and ends with its status.
#include <unistd.h>

#include <csignal>
#include <string>

#include "host/io.h"
#include "host_fs/drives.h"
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
    long limit = 0;
    if (host_fs::working_dir_out_of_reach(&limit)) {
        const std::string message = "tovacmd: the current directory lies deeper than the " + std::to_string(limit) +
                                    " bytes a path may have\n";
        host::write_all(STDERR_FILENO, message.data(), message.size());
        exit_with(1);
    }
    std::string refusal;
    if (!host_fs::code_page_from_environment(&refusal)) {
        const std::string line = "tovacmd: " + refusal + "\n";
        host::write_all(STDERR_FILENO, line.data(), line.size());
        exit_with(1);
    }
    // The command comes in UTF-8 and is read in the code page; a character
    // it lacks would name no file, or another.
    std::string dos_text;
    if (!host_fs::dos_from_utf8(text, &dos_text)) {
        const std::string line = "tovacmd: the command holds a character the DOS code page lacks\n";
        host::write_all(STDERR_FILENO, line.data(), line.size());
        exit_with(1);
    }
    host_fs::init_from_environment();
    if (!host_fs::drives_setup_fault().empty()) {
        const std::string line = "tovacmd: " + host_fs::drives_setup_fault() + "\n";
        host::write_all(STDERR_FILENO, line.data(), line.size());
        exit_with(1);
    }
    const std::string& outside = host_fs::start_folder_on_no_drive();
    if (!outside.empty()) {
        const std::string message = "tovacmd: no drive holds the current directory " + outside + "\n";
        host::write_all(STDERR_FILENO, message.data(), message.size());
        exit_with(1);
    }
    exit_with(run_command_line(dos_text));
}
