// What the pieces of the int 21h layer share: one way to call DOS, the
// output buffer that every read and every child must see flushed, and the
// program's own segment.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The registers a DOS function takes and gives back. DS and ES stay the
// program's own segment, so pointers go in as 16-bit offsets.
struct int21_regs {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
};

// Calls int 21h; the registers are updated in place. Returns the carry flag
// (non-zero: DOS reports an error, its code in ax).
int int21(int21_regs& regs);

// A near pointer as DOS wants it: the offset in the program's segment.
inline uint16_t near_offset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

// The segment the program runs in: code, data, stack and PSP share it.
uint16_t own_segment();

// Copies bytes from another segment into the program's own.
void far_copy(uint16_t segment, uint16_t offset, void* target, uint16_t length);

// Writes out what dos_write has buffered.
void console_flush();

// Sets up the memory at start-up: the program's block is shrunk to its own
// 64 KiB segment, and the room between the data and the stack is what
// dos_alloc hands out. initial_sp is the stack pointer DOS started us with.
void memory_init(uint16_t initial_sp);
