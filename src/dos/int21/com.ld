/* TOVA.COM: a flat image loaded at offset 100h of its segment, the entry
   first. The BSS follows the image in memory but not in the file; the stack
   stays at the top of the segment, above everything the program allocates. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

COM_LIMIT = 60 * 1024;
STACK_RESERVE = 0x1000;   /* as TOVA_STACK_RESERVE in layout.h */

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.entry))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.ctors .dtors)
        *(.fini_array .fini_array.*)
    }
}

ASSERT(__image_end - 0x100 <= COM_LIMIT, "the .COM image is over 60 KiB")
ASSERT(__bss_end + STACK_RESERVE <= 0xFFFE, "no room left for the stack in the 64 KiB segment")
