// A scripted DOS machine for byte-exact tests of the core: input bytes in,
// output bytes out, an in-memory directory per path, recorded commands.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dos/dos.h"

namespace scripted {

struct file {
    std::string name;  // as Find First gives it: "READ.ME", "SUB", ".."
    uint8_t attr = ATTR_ARCHIVE;
    uint16_t time = 0;
    uint16_t date = 0x21;
    uint64_t size = 0;
};

// What ends the program inside a test: dos_exit throws it.
struct exit_called {
    int status;
};

struct machine {
    // Keys and lines come from one input stream, as a redirected DOS
    // program sees it; reading past its end is end of input.
    std::string input;
    size_t input_pos = 0;
    std::string output;
    std::string errors;  // standard error
    // Directories by their DOS path from the drive letter: "C:\\", "C:\\WORK",
    // "B:\\". The default directory is current_dir of the default drive.
    std::map<std::string, std::vector<file>> directories;
    uint8_t default_drive = 2;
    std::string current_dir[26];  // without drive and leading backslash
    dos_disk_space space = {4, 512, 1000};
    std::vector<uint8_t> drives_present = {0, 1, 2};
    // Recorded calls.
    std::vector<std::string> commands;
    std::vector<std::string> change_dir_calls;
    std::vector<std::pair<std::string, uint16_t>> set_attribute_calls;
    std::vector<std::string> find_patterns;
    std::vector<uint8_t> set_drive_calls;  // every drive number handed to 0Eh
    // The host's own names of entries whose DOS name is not their host name,
    // by the name the screen asks with ("INVOI~BO.CSV", "SUB\\X~7L.TXT"),
    // as the machine hands them to the screen.
    std::map<std::string, std::string> host_names;
    std::vector<std::string> host_name_calls;  // every name asked for its host name
    // The status each command gets; by default 0.
    std::function<uint16_t(const std::string&)> on_command;
    bool interpreter_missing = false;
    // The disk refuses every change of attributes, as a write-protected one.
    bool read_only_disk = false;
    bool no_color_asked = false;
    // The machine's environment variables.
    std::map<std::string, std::string> environment;
    // What find first reports for every search when not 0 (a DOS error
    // code), and why every command fails to start when not 0.
    int find_error = 0;
    int run_error = 0;
    size_t allocations_left = SIZE_MAX;
    // The output as it stood at each command, so tests can see what was on
    // the screen before it ran.
    std::vector<size_t> output_at_command;
};

machine& state();
// Fresh machine and fresh core settings.
void reset();

// Runs the whole program with the given arguments until it exits; the exit
// status.
int run_program(const std::vector<std::string>& args);

// Directory helpers.
std::vector<file>& current_directory();
file* find_file(const std::string& dir_key, const std::string& name);
std::string dir_key(uint8_t drive, const std::string& dir);

// Readable form of output bytes: ESC as \e, CR LF as \r\n, bell as \a.
std::string visible(const std::string& bytes);

}  // namespace scripted
