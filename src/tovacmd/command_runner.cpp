#include "tovacmd/command_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "host/io.h"
#include "host_fs/drives.h"
#include "host_fs/leftovers.h"
#include "tovacmd/command_line.h"
#include "tovacmd/dos_files.h"
#include "tovacmd/exit_status.h"
#include "tovacmd/internal_commands.h"
#include "tovacmd/messages.h"
#include "tovacmd/output.h"
#include "tovacmd/program_runner.h"
#include "tovacmd/redirection.h"
#include "tovacmd/temp_file.h"

namespace {

// "B:" alone makes B: the default drive, as DOS does.
bool is_drive_change(const std::string& word, const std::string& tail) {
    return is_drive_only(word) && tail.find_first_not_of(" \t") == std::string::npos;
}

int run_stage_command(const std::string& text) {
    const command_word command = split_command(text, is_internal_name);
    if (command.word.empty()) {
        // Nothing but delimiters is no command; a switch or a quote in
        // front names none that can be run.
        if (command.tail.find_first_not_of(" \t,;=") == std::string::npos) {
            return 0;
        }
        out_line(MSG_BAD_COMMAND);
        return 1;
    }
    if (is_drive_change(command.word, command.tail)) {
        if (!host_fs::set_default_drive(host_fs::drive_number(command.word[0]))) {
            out_line(MSG_INVALID_DRIVE);
            return 1;
        }
        return 0;
    }
    if (const internal_command run = find_internal(command.word)) {
        return run(command.tail);
    }
    const std::string program = find_program(command.word);
    if (program.empty()) {
        out_line(MSG_BAD_COMMAND);
        return NOT_STARTED | 1;
    }
    return run_program(program, host_arguments(command.tail));
}

// What an ended command left in the folder this one starts in is put back
// first, whatever this command is.
void sweep_start_folder() {
    const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here >= 0) {
        host_fs::sweep_folder(here);
        close(here);
    }
}

int run_stage(const stage& one) {
    if (!apply_redirections(one)) {
        return 1;
    }
    return finish_redirections(run_stage_command(one.text)) & ~NOT_STARTED;
}

// Every stage in a child of its own, joined by pipes; a stage's own
// redirection wins over its pipe, as in DOS.
int run_pipeline(const std::vector<stage>& stages) {
    std::vector<pid_t> children;
    int previous_read = -1;
    out_flush();
    for (size_t i = 0; i < stages.size(); ++i) {
        int next[2] = {-1, -1};
        const bool last = i + 1 == stages.size();
        if (!last && !host::make_pipe(next)) {
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            // The earlier stages are this one's siblings, not its children.
            for (pid_t earlier : children) {
                host::child_ended(earlier);
            }
            // Only 0 and 1 stay: a stray read end kept here would never let
            // this stage see that the next one has gone.
            if (previous_read >= 0) {
                dup2(previous_read, STDIN_FILENO);
                close(previous_read);
            }
            if (!last) {
                dup2(next[1], STDOUT_FILENO);
                close(next[0]);
                close(next[1]);
            }
            exit_with(run_stage(stages[i]));
        }
        if (previous_read >= 0) {
            close(previous_read);
        }
        if (!last) {
            close(next[1]);
            previous_read = next[0];
        }
        if (child < 0) {
            break;
        }
        host::child_running(child);
        children.push_back(child);
    }
    if (previous_read >= 0) {
        close(previous_read);
    }

    const int status = wait_ignoring_breaks(children);
    return children.size() == stages.size() ? status : 1;  // the system refused a pipe or a process
}

}  // namespace

int run_command_line(const std::string& text) {
    sweep_start_folder();
    set_ending_handlers();
    std::vector<stage> stages;
    switch (split_pipeline(text, &stages)) {
        case line_error::none: break;
        case line_error::missing_input_name: out_line(MSG_FILE_NOT_FOUND); return 1;
        case line_error::missing_output_name: out_line(MSG_CREATION_ERROR); return 1;
        case line_error::empty_stage: out_line(MSG_BAD_COMMAND); return 1;
    }
    if (stages.empty()) {
        return 0;
    }
    if (stages.size() == 1) {
        return run_stage(stages[0]);
    }
    return run_pipeline(stages);
}
