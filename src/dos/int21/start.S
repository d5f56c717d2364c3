// The entry of the .COM program. DOS jumps to offset 100h with CS, DS, ES
// and SS all on the PSP, SP near the top of the 64 KiB segment and the
// command tail at PSP:80h.
#include "layout.h"

    .code16
    .section .text.entry, "ax", @progbits
    .globl _start
_start:
    cld
    // The compiler's code is 32-bit code with 16-bit segments: every
    // register's high half must be zero, the stack pointer's above all,
    // before anything is called.
    movzwl %sp, %esp
    xorl %eax, %eax
    xorl %ebx, %ebx
    xorl %ecx, %ecx
    xorl %edx, %edx
    xorl %esi, %esi
    xorl %edi, %edi
    xorl %ebp, %ebp

    // The data behind the image and the stack's minimum room must lie
    // below the stack DOS gave us.
    movw $__bss_end, %ax
    addw $TOVA_STACK_RESERVE, %ax
    jc .Lno_memory
    cmpw %ax, %sp
    jb .Lno_memory

    // Zero the BSS.
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorw %ax, %ax
    rep stosb

    movw %sp, %ax
    pushl %eax
    calll tova_crt_init     // gives argc; argv is tova_argv
    addl $4, %esp
    pushl $tova_argv
    pushl %eax
    calll main
    pushl %eax
    calll tova_crt_exit     // does not return

.Lno_memory:
    movw $.Lno_memory_text, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4c01, %ax
    int $0x21

    .section .rodata
.Lno_memory_text:
    .ascii "Not enough memory\r\n$"

    .section .note.GNU-stack, "", @progbits
