#include "freedos_machine.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "../dosbox/fat_image.h"
#include "support/process.h"
#include "support/temp_tree.h"
#include "support/visible.h"

namespace freedos {

namespace {

const char* const FLOPPY_SHA256 = "2546c15c6cba5814f7a318b1ef4e24158504d73dd24ba6eb6133ffe87686a056";
const char* const QEMU = "qemu-system-i386";
// Writes 0 to the debug-exit port: QEMU ends at once.
const char EXIT_PROGRAM[] = "\xB0\x00\xE6\xF4\xCD\x20";
const std::string BEGIN = "~~B";
const std::string END = "~~E";
const std::string VERSION_MARK = "~~V";

std::string step_begin(size_t n) { return BEGIN + std::to_string(n) + "~\r\n"; }
std::string step_end(size_t n) { return END + std::to_string(n) + "~"; }

std::string dos_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// The batch: the console onto COM1 first, the kernel's version, each step
// framed by its markers, the end of QEMU last.
std::string autoexec(const boot& machine, const std::vector<step>& steps) {
    std::vector<std::string> lines = {"@ECHO OFF", "CTTY AUX"};
    for (const std::string& e : machine.environment) lines.push_back("SET " + e);
    lines.push_back("VER /R");
    lines.push_back("ECHO " + VERSION_MARK);
    lines.push_back("C:");
    for (size_t n = 0; n < steps.size(); ++n) {
        lines.push_back("ECHO " + BEGIN + std::to_string(n) + "~");
        lines.insert(lines.end(), steps[n].lines.begin(), steps[n].lines.end());
        lines.push_back("ECHO " + END + std::to_string(n) + "~%ERRORLEVEL%.");
    }
    lines.push_back("A:\\QEXIT.COM");
    return dos_lines(lines);
}

std::string config(bool dos_211) {
    std::vector<std::string> lines = {"SWITCHES=/N", "FILES=20", "BUFFERS=20"};
    if (dos_211) lines.push_back("VERSION=2.11");
    // Without /MSG FreeCOM cannot load its messages and stops at a question.
    lines.push_back("SHELL=A:\\COMMAND.COM /E:1024 /MSG /P");
    return dos_lines(lines);
}

void must(const fat_image::tool_result& r, const std::string& what) {
    if (r.status != 0) ADD_FAILURE() << what << " failed: " << r.output;
}

void put_on_floppy(const fs::path& floppy, const fs::path& file) {
    must(fat_image::run_tool({"mcopy", "-o", "-i", floppy.string(), file.string(), "::"}, {"MTOOLS_SKIP_CHECK=1"}),
         "mcopy " + file.string());
}

// Feeds each step's keys once its marker is in the stream, until QEMU ends
// or the time is up.
void drive(support::spawned* qemu, const std::vector<step>& steps, int timeout_ms, boot_result* result) {
    signal(SIGPIPE, SIG_IGN);
    const long long deadline = support::now_ms() + timeout_ms;
    size_t next = 0;
    size_t searched = 0;
    char buffer[65536];
    for (;;) {
        while (next < steps.size()) {
            const size_t at = result->stream.find(step_begin(next), searched);
            if (at == std::string::npos) break;
            searched = at;
            const std::string& keys = steps[next].keys;
            size_t written = 0;
            while (written < keys.size()) {
                const ssize_t n = write(qemu->input, keys.data() + written, keys.size() - written);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                written += static_cast<size_t>(n);
            }
            ++next;
        }
        const long long left = deadline - support::now_ms();
        if (left <= 0) return;
        pollfd ready = {qemu->output, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return;
        const ssize_t n = read(qemu->output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            result->ended = true;
            return;
        }
        result->stream.append(buffer, static_cast<size_t>(n));
    }
}

void split(boot_result* result, size_t count) {
    const std::string& s = result->stream;
    const size_t version = s.find(VERSION_MARK);
    if (version != std::string::npos) {
        const size_t from = s.rfind("FreeCom version", version);
        result->version = s.substr(from == std::string::npos ? 0 : from,
                                   version - (from == std::string::npos ? 0 : from));
    }
    size_t at = 0;
    for (size_t n = 0; n < count; ++n) {
        step_result r;
        const size_t begin = s.find(step_begin(n), at);
        if (begin != std::string::npos) {
            const size_t from = begin + step_begin(n).size();
            const size_t end = s.find(step_end(n), from);
            if (end != std::string::npos) {
                r.ran = true;
                r.output = s.substr(from, end - from);
                r.errorlevel = std::atoi(s.c_str() + end + step_end(n).size());
                at = end;
            }
        }
        result->steps.push_back(r);
    }
}

}  // namespace

std::string skip_reason() {
    const std::string missing = missing_tools();
    return missing.empty() ? "" : "needs " + missing + " (tools/deps test installs them)";
}

std::string missing_tools() {
    std::string missing;
    for (const char* tool : {QEMU, "mcopy", "mmd", "mattrib", "mkfs.fat", "sha256sum"}) {
        if (fat_image::tool_path(tool).empty()) missing += std::string(missing.empty() ? "" : " ") + tool;
    }
    return missing;
}

bool floppy_is_genuine(std::string* why) {
    const fat_image::tool_result sum = fat_image::run_tool({"sha256sum", FREEDOS_FLOPPY});
    if (sum.status != 0 || sum.output.compare(0, 64, FLOPPY_SHA256) != 0) {
        *why = std::string(FREEDOS_FLOPPY) + " is not the FreeDOS floppy its README names: " + sum.output;
        return false;
    }
    return true;
}

boot_result run(const boot& machine, const std::vector<step>& steps) {
    boot_result result;
    std::string why;
    if (!floppy_is_genuine(&why)) {
        ADD_FAILURE() << why;
        return result;
    }
    fs::create_directories(machine.work);
    const fs::path floppy = machine.work / "a.img";
    fs::remove(floppy);
    fs::copy_file(FREEDOS_FLOPPY, floppy);
    fs::permissions(floppy, fs::perms::owner_read | fs::perms::owner_write);
    support::write_file((machine.work / "CONFIG.SYS").string(), config(machine.dos_211));
    support::write_file((machine.work / "AUTOEXEC.BAT").string(), autoexec(machine, steps));
    support::write_file((machine.work / "QEXIT.COM").string(), std::string(EXIT_PROGRAM, sizeof EXIT_PROGRAM - 1));
    for (const char* f : {"CONFIG.SYS", "AUTOEXEC.BAT", "QEXIT.COM"}) put_on_floppy(floppy, machine.work / f);
    for (const fs::path& p : machine.programs) put_on_floppy(floppy, p);

    support::spawn_options options;
    options.argv = {fat_image::tool_path(QEMU), "-display", "none", "-no-reboot", "-m", "4", "-drive",
                    "file=" + floppy.string() + ",format=raw,if=floppy", "-drive",
                    "file=" + machine.drive_c.string() + ",format=raw,if=ide,index=0", "-boot", "a", "-serial", "stdio",
                    "-monitor", "none",
                    // Guest time counted in instructions, not the host's
                    // clock: a host under load must not make the BIOS's or
                    // the kernel's disk waits run out.
                    "-icount", "shift=5,sleep=off", "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
                    // The BIOS's own log, for describe().
                    "-chardev", "file,id=bios,path=" + (machine.work / "bios.log").string(), "-device",
                    "isa-debugcon,iobase=0x402,chardev=bios"};
    options.env = support::environment_with({});
    // QEMU's own messages go to a file beside the floppy, for describe().
    std::string command = "exec";
    for (const std::string& a : options.argv) command += " " + support::shell_quote(a);
    command += " 2>" + support::shell_quote((machine.work / "qemu.log").string());
    options.argv = {"/bin/sh", "-c", command};
    support::spawned qemu = support::spawn(options);
    if (qemu.pid <= 0) {
        ADD_FAILURE() << "could not start " << QEMU;
        return result;
    }
    drive(&qemu, steps, machine.timeout_ms, &result);
    close(qemu.input);
    close(qemu.output);
    // The exit program ends QEMU with status 1; anything else, or no end
    // in time, is a failed run.
    const std::optional<int> status = support::wait_bounded(qemu.pid, result.ended ? 5000 : 0);
    result.ended = result.ended && status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1;
    result.qemu = (status ? support::describe_status(*status) : "killed for time") +
                  "; its messages: " + support::read_file((machine.work / "qemu.log").string());
    const std::string bios = support::read_file((machine.work / "bios.log").string());
    result.qemu += "; the BIOS's log ends: " + bios.substr(bios.size() > 400 ? bios.size() - 400 : 0);
    split(&result, steps.size());
    return result;
}

std::string describe(const boot_result& result) {
    std::string text = result.ended ? "QEMU ended" : "QEMU did not end by the exit program in time";
    text += " (" + result.qemu + ")";
    for (size_t n = 0; n < result.steps.size(); ++n) {
        if (!result.steps[n].ran) {
            text += "; step " + std::to_string(n) + " never ended";
            break;
        }
    }
    const size_t tail = result.stream.size() > 600 ? result.stream.size() - 600 : 0;
    return text + "; the stream ends:\n" + support::visible(result.stream.substr(tail));
}

}  // namespace freedos
