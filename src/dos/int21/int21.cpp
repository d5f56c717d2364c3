// The one way the layer calls DOS, and the few segment-level helpers.
#include "dos/int21/int21.h"

int int21(int21_regs& regs) {
    uint32_t ax = regs.ax;
    uint32_t bx = regs.bx;
    uint32_t cx = regs.cx;
    uint32_t dx = regs.dx;
    uint32_t si = regs.si;
    uint32_t di = regs.di;
    uint8_t carry;
    // DOS may change BP and the segment registers, which the compiler's
    // code relies on; the carry is taken after they are back.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "int $0x21\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "setc %[carry]"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), [carry] "=m"(carry)
        :
        : "memory", "cc");
    regs.ax = static_cast<uint16_t>(ax);
    regs.bx = static_cast<uint16_t>(bx);
    regs.cx = static_cast<uint16_t>(cx);
    regs.dx = static_cast<uint16_t>(dx);
    regs.si = static_cast<uint16_t>(si);
    regs.di = static_cast<uint16_t>(di);
    return carry;
}

uint16_t own_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

void far_copy(uint16_t segment, uint16_t offset, void* target, uint16_t length) {
    uint32_t source = offset;
    uint32_t destination = near_offset(target);
    uint32_t count = length;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w[segment], %%ds\n\t"
        "rep movsb\n\t"
        "popw %%ds"
        : "+S"(source), "+D"(destination), "+c"(count)
        : [segment] "r"(segment)
        : "memory");
}
