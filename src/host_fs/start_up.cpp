// Start-up of the host programs (start_up.h).
#include "host_fs/start_up.h"

#include <unistd.h>

#include <cstdint>
#include <string>

#include "host/io.h"
#include "host/terminal_text.h"
#include "host_fs/drives.h"
#include "naming/code_page.h"

namespace host_fs {

void refuse_to_start(const char* program, int status, const std::string& why) {
    const std::string line = std::string(program) + ": " + host::terminal_text(why, SIZE_MAX, SIZE_MAX) + "\n";
    host::write_all(STDERR_FILENO, line.data(), line.size());
    _exit(status);
}

void start_on_host(const char* program, int refusal_status) {
    long limit = 0;
    if (working_dir_out_of_reach(&limit)) {
        refuse_to_start(
            program, refusal_status,
            "the current directory lies deeper than the " + std::to_string(limit) + " bytes a path may have");
    }
    std::string refusal;
    if (!code_page_from_environment(&refusal)) refuse_to_start(program, refusal_status, refusal);
    init_from_environment();
    if (!drives_setup_fault().empty()) refuse_to_start(program, refusal_status, drives_setup_fault());
    const std::string& outside = start_folder_on_no_drive();
    if (!outside.empty()) refuse_to_start(program, refusal_status, "no drive holds the current directory " + outside);
}

}  // namespace host_fs
