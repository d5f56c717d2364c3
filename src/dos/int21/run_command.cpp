// Runs a command line through the interpreter named by COMSPEC: EXEC
// (4B00h) with " /c TEXT " as its command tail, then the child's exit
// word (4Dh).
#include "dos/dos.h"
#include "dos/int21/int21.h"

namespace {

constexpr uint16_t PSP_ENVIRONMENT = 0x2C;
constexpr uint16_t ENVIRONMENT_LIMIT = 0x8000;  // DOS environments are at most 32 KiB
// The tail is a length byte, at most 126 characters and the carriage
// return, all within the child's 128-byte PSP tail.
constexpr size_t TAIL_CHARACTERS = 126;
constexpr char TAIL_HEAD[] = " /c ";
constexpr size_t TAIL_HEAD_LENGTH = sizeof TAIL_HEAD - 1;
// Ways a start fails; the high byte is one DOS never gives as a way of ending.
constexpr uint16_t NOT_STARTED = 0xFF00;

uint8_t interpreter_missing;
uint8_t run_error;  // what EXEC reported beyond a missing interpreter

struct __attribute__((packed)) far_pointer {
    uint16_t offset;
    uint16_t segment;
};

struct __attribute__((packed)) exec_block {
    uint16_t environment;
    far_pointer tail;
    far_pointer fcb1;
    far_pointer fcb2;
};

// An unopened FCB with no name, for both of the child's default FCBs.
uint8_t blank_fcb[37] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
uint8_t tail[128];
char program[128];
exec_block block;

// DOS 2 returns from EXEC with every register destroyed, SS:SP included;
// the stack pointer is kept here, in the code segment, across the call.
// Named for the assembly text, which reaches it through CS alone.
__attribute__((used)) uint32_t exec_esp asm("tova_exec_esp");

uint16_t environment_segment() {
    uint16_t segment = 0;
    far_copy(own_segment(), PSP_ENVIRONMENT, &segment, 2);
    return segment;
}

// Copies the value of COMSPEC into program. False when it is unset,
// empty or longer than the buffer.
bool find_comspec() {
    const char NAME[] = "COMSPEC=";
    const uint16_t segment = environment_segment();
    if (segment == 0) return false;
    uint16_t at = 0;
    char c = 0;
    while (at < ENVIRONMENT_LIMIT) {
        // One entry: NAME=value and a zero; an empty entry ends the list.
        far_copy(segment, at, &c, 1);
        if (c == 0) return false;
        uint16_t i = 0;
        while (NAME[i] != 0 && c == NAME[i]) {
            ++i;
            far_copy(segment, static_cast<uint16_t>(at + i), &c, 1);
        }
        const bool match = NAME[i] == 0;
        size_t n = 0;
        if (match) {
            while (c != 0 && n + 1 < sizeof program) {
                program[n++] = c;
                far_copy(segment, static_cast<uint16_t>(at + i + n), &c, 1);
            }
            program[n] = 0;
            return n > 0 && c == 0;
        }
        while (c != 0 && at < ENVIRONMENT_LIMIT) {
            ++at;
            far_copy(segment, at, &c, 1);
        }
        ++at;
    }
    return false;
}

// EXEC; returns 0 when the child ran, otherwise DOS's error code.
uint16_t exec(const char* name, exec_block* parameters) {
    uint32_t ax = 0x4B00;
    uint32_t bx = near_offset(parameters);
    uint32_t dx = near_offset(name);
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushw %%fs\n\t"
        "pushw %%gs\n\t"
        "movl %%esp, %%cs:tova_exec_esp\n\t"
        "int $0x21\n\t"
        // Flags and AX are DOS's answer; the moves below keep them.
        "movw %%cs, %%bx\n\t"
        "movw %%bx, %%ss\n\t"
        "movl %%cs:tova_exec_esp, %%esp\n\t"
        "movw %%bx, %%ds\n\t"
        "popw %%gs\n\t"
        "popw %%fs\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "sbbl %%edx, %%edx\n\t"
        "cld"
        : "+a"(ax), "+b"(bx), "+d"(dx)
        :
        : "ecx", "esi", "edi", "memory", "cc");
    return dx != 0 ? static_cast<uint16_t>(ax) : 0;  // dx: the carry spread
}

}  // namespace

uint16_t dos_run_command(const char* text) {
    interpreter_missing = 0;
    run_error = 0;
    size_t n = 0;
    while (text[n] != 0) ++n;
    while (n > 0 && text[n - 1] == ' ') --n;
    if (TAIL_HEAD_LENGTH + n + 1 > TAIL_CHARACTERS) return NOT_STARTED;
    if (!find_comspec()) {
        interpreter_missing = 1;
        return NOT_STARTED;
    }

    size_t length = 0;
    for (size_t i = 0; i < TAIL_HEAD_LENGTH; ++i) tail[1 + length++] = TAIL_HEAD[i];
    for (size_t i = 0; i < n; ++i) tail[1 + length++] = static_cast<uint8_t>(text[i]);
    tail[1 + length++] = ' ';
    tail[0] = static_cast<uint8_t>(length);
    tail[1 + length] = '\r';

    const uint16_t segment = own_segment();
    block.environment = environment_segment();
    block.tail = {near_offset(tail), segment};
    block.fcb1 = {near_offset(blank_fcb), segment};
    block.fcb2 = {near_offset(blank_fcb), segment};

    console_flush();
    const uint16_t error = exec(program, &block);
    if (error != 0) {
        if (error == DOS_FILE_NOT_FOUND || error == DOS_PATH_NOT_FOUND) {
            interpreter_missing = 1;
        } else {
            run_error = static_cast<uint8_t>(error);
        }
        return static_cast<uint16_t>(NOT_STARTED | (error & 0xFF));
    }
    int21_regs regs{};
    regs.ax = 0x4D00;
    int21(regs);
    return regs.ax;
}

int dos_interpreter_missing() { return interpreter_missing; }

// DOS has no such convention; the command line alone decides.
int dos_no_color_asked() { return 0; }

int dos_run_error() { return run_error; }
