// Start-up memory: the program keeps its own 64 KiB segment and hands out
// the room between the end of its data and the stack. The rest of
// conventional memory goes back to DOS, which needs it to run children.
#include "dos/dos.h"
#include "dos/int21/int21.h"
#include "dos/int21/layout.h"

extern "C" char __bss_end[];

namespace {

uint32_t heap_next;
uint32_t heap_limit;

}  // namespace

void memory_init(uint16_t initial_sp) {
    heap_next = (near_offset(__bss_end) + 3u) & ~3u;
    heap_limit = initial_sp - TOVA_STACK_RESERVE;

    // The block starts at the PSP, offset 0, and ends with the stack.
    int21_regs regs{};
    regs.ax = 0x4A00;
    regs.bx = static_cast<uint16_t>((static_cast<uint32_t>(initial_sp) + 16u) >> 4);
    int21(regs);
}

void* dos_alloc(size_t size) {
    const uint32_t rounded = (static_cast<uint32_t>(size) + 3u) & ~3u;
    if (rounded < size || heap_next > heap_limit || rounded > heap_limit - heap_next) return nullptr;
    uint8_t* block = reinterpret_cast<uint8_t*>(heap_next);
    heap_next += rounded;
    for (uint32_t i = 0; i < rounded; ++i) block[i] = 0;
    return block;
}
