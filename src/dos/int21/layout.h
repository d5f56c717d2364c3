// The layout of TOVA.COM in its segment, shared by the start-up code and
// the allocator: the stack keeps at least this much room below the
// starting stack pointer, and dos_alloc never hands it out.
#pragma once
#define TOVA_STACK_RESERVE 0x1000
