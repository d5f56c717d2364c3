// FreeDOS under QEMU for the tests: a copy of the boot floppy as A: (the
// FreeDOS kernel and FreeCOM), a FAT hard-disk image as C:, the DOS
// console on the serial port (CTTY AUX), so that keys go in and bytes come
// out through QEMU's standard input and output. One boot runs many steps:
// the batch echoes a marker before each, the keys of a step are written
// once its marker has come (all at once), and a last program ends QEMU.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace freedos {

namespace fs = std::filesystem;

// One step: batch lines run in turn on C:, after the keys are written.
struct step {
    std::vector<std::string> lines;
    std::string keys;
};

struct step_result {
    bool ran = false;     // its end marker came
    std::string output;   // what its lines wrote, between the markers
    int errorlevel = -1;  // ERRORLEVEL after its last line
};

struct boot_result {
    bool ended = false;   // QEMU ended by the exit program in time
    std::string version;  // what "VER /R" wrote: the reported DOS and the kernel
    std::vector<step_result> steps;
    std::string stream;  // the whole serial stream
    std::string qemu;    // how QEMU ended, and what it wrote on its error output
};

struct boot {
    fs::path work;                         // a folder of the caller's; the floppy copy goes there
    fs::path drive_c;                      // a hard-disk image (fat_image::image::hard_disk)
    std::vector<fs::path> programs;        // copied onto A: (TOVA.COM, ...)
    bool dos_211 = true;                   // VERSION=2.11 in CONFIG.SYS
    std::vector<std::string> environment;  // SET lines' NAME=VALUE
    int timeout_ms = 90000;
};

// What a run needs and does not find ("" when all is there): QEMU and the
// mtools used on the floppy.
std::string missing_tools();

// Why a test of these must be skipped ("" when it can run): the tools
// missing.
std::string skip_reason();

// Whether the boot floppy in the source tree is the one its README names
// (by sha256); run() refuses to boot another, as a failure.
bool floppy_is_genuine(std::string* why);

boot_result run(const boot& machine, const std::vector<step>& steps);

// The step results as a failure text: which marker did not come and the
// end of the stream.
std::string describe(const boot_result& result);

}  // namespace freedos
