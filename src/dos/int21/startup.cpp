// What runs between the entry code and main: memory, static
// constructors, the arguments; and the way out through function 4Ch.
#include "dos/command_tail.h"
#include "dos/dos.h"
#include "dos/int21/int21.h"

namespace {

constexpr uint16_t PSP_TAIL = 0x80;
constexpr int MAX_ARGS = 64;  // a tail of 127 characters holds at most 64

char tail_text[128];
char arg_storage[129];
char program_name[] = "TOVA";

using constructor = void (*)();

}  // namespace

extern "C" {
// Filled in by the linker script.
extern constructor __init_array_start[];
extern constructor __init_array_end[];

char* tova_argv[MAX_ARGS + 2];

// Called by the entry code with the stack pointer DOS gave us; returns argc.
int tova_crt_init(uint32_t initial_sp) {
    memory_init(static_cast<uint16_t>(initial_sp));
    for (constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();

    uint8_t length = 0;
    far_copy(own_segment(), PSP_TAIL, &length, 1);
    if (length > sizeof tail_text - 1) length = sizeof tail_text - 1;
    far_copy(own_segment(), PSP_TAIL + 1, tail_text, length);

    tova_argv[0] = program_name;
    const int count = split_command_tail(tail_text, length, arg_storage, sizeof arg_storage, tova_argv + 1, MAX_ARGS);
    tova_argv[count + 1] = nullptr;
    return count + 1;
}

[[noreturn]] void tova_crt_exit(int status) { dos_exit(status); }
}

void dos_start(int, char**) {}

void dos_exit(int status) {
    console_flush();
    int21_regs regs{};
    regs.ax = static_cast<uint16_t>(0x4C00 | (status & 0xFF));
    int21(regs);
    for (;;) {
    }
}
