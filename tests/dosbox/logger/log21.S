// LOG21.COM: a resident int 21h logger for the DOSBox tests.
//
//   LOG21        installs itself and stays resident
//   LOG21 D      writes what the resident copy recorded to standard output
//
// It records one text line per call of the functions a test judges, then
// hands the call on to DOS untouched (registers and flags as they came):
//   0E00 DL                 set default drive (DL in hex)
//   3B00 NAME               change directory
//   43AL NAME               get attributes (4300)
//   4301 CX NAME            set attributes, CX in hex
//   4B00 NAME|TAIL          EXEC, with the command tail's text
//   4E00 CX NAME            find first, CX the attribute mask
// Lines end in CR LF. Once the buffer is full, later calls are not
// recorded and the dump ends with "FULL".
// The private function FE21h answers 21FEh with ES:BX the buffer and CX its
// length, so that the dump finds the resident copy.

    .code16
    .section .text.entry, "ax", @progbits
    .globl _start
_start:
    jmp main

LOG_SIZE = 12288
NAME_LIMIT = 80
TAIL_LIMIT = 127
QUERY = 0xFE21
ANSWER = 0x21FE

old21:      .long 0
log_length: .word 0
log_full:   .byte 0
saved_ax:   .word 0
saved_bx:   .word 0
saved_cx:   .word 0
saved_dx:   .word 0
saved_ds:   .word 0
saved_es:   .word 0

handler:
    pushf
    cmpw $QUERY, %ax
    je query
    cmpb $0x0E, %ah
    je wanted
    cmpb $0x3B, %ah
    je wanted
    cmpb $0x43, %ah
    je wanted
    cmpb $0x4B, %ah
    je wanted
    cmpb $0x4E, %ah
    je wanted
    popf
    ljmp *%cs:old21

wanted:
    pusha
    push %ds
    push %es
    call record
    pop %es
    pop %ds
    popa
    popf
    ljmp *%cs:old21

query:
    popf
    push %cs
    pop %es
    movw $log_buffer, %bx
    movw %cs:log_length, %cx
    movw $ANSWER, %ax
    iret

// Appends the line for the call in AX..DX, DS and ES (all kept above).
record:
    movw %ax, %cs:saved_ax
    movw %bx, %cs:saved_bx
    movw %cx, %cs:saved_cx
    movw %dx, %cs:saved_dx
    movw %ds, %cs:saved_ds
    movw %es, %cs:saved_es
    cld
    push %cs
    pop %es
    movw %cs:log_length, %di
    addw $log_buffer, %di
    movw %cs:saved_ax, %ax
    call put_hex16
    movb $' ', %al
    call put_char
    movw %cs:saved_ax, %ax
    cmpb $0x0E, %ah
    je record_drive
    cmpb $0x4B, %ah
    je record_exec
    cmpw $0x4301, %ax
    je record_with_cx
    cmpb $0x4E, %ah
    je record_with_cx
    jmp record_name

record_drive:
    movw %cs:saved_dx, %ax
    call put_hex8
    jmp record_end

record_with_cx:
    movw %cs:saved_cx, %ax
    call put_hex16
    movb $' ', %al
    call put_char
record_name:
    movw %cs:saved_ds, %ds
    movw %cs:saved_dx, %si
    call put_asciiz
    jmp record_end

record_exec:
    movw %cs:saved_ds, %ds
    movw %cs:saved_dx, %si
    call put_asciiz
    movb $'|', %al
    call put_char
    // The parameter block at ES:BX holds the tail's far address at 2.
    movw %cs:saved_es, %ds
    movw %cs:saved_bx, %bx
    movw 2(%bx), %si
    movw 4(%bx), %ax
    movw %ax, %ds
    lodsb
    movzbw %al, %cx
    cmpw $TAIL_LIMIT, %cx
    jbe 1f
    movw $TAIL_LIMIT, %cx
1:  jcxz record_end
2:  lodsb
    call put_char
    loop 2b

record_end:
    movb $'\r', %al
    call put_char
    movb $'\n', %al
    call put_char
    movw %di, %ax
    subw $log_buffer, %ax
    movw %ax, %cs:log_length
    ret

// Stores AL at ES:DI unless the buffer is full; a line that does not fit
// whole is dropped by the dump's "FULL" mark.
put_char:
    cmpw $log_end - 6, %di
    jae 1f
    stosb
    ret
1:  movb $1, %cs:log_full
    ret

put_hex16:
    push %ax
    movb %ah, %al
    call put_hex8
    pop %ax
put_hex8:
    push %ax
    shrb $4, %al
    call put_nibble
    pop %ax
    andb $0x0F, %al
put_nibble:
    andb $0x0F, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 1f
    addb $7, %al
1:  jmp put_char

// DS:SI, a zero-ended name, at most NAME_LIMIT characters of it.
put_asciiz:
    movw $NAME_LIMIT, %cx
1:  lodsb
    testb %al, %al
    jz 2f
    call put_char
    loop 1b
2:  ret

// ---------------------------------------------------------------------
// Not resident from here on but for the buffer (in the BSS).

main:
    movb 0x80, %cl
    testb %cl, %cl
    jz install
    movw $0x81, %si
1:  lodsb
    andb $0xDF, %al
    cmpb $'D', %al
    je dump
    decb %cl
    jnz 1b

install:
    movw $0x3521, %ax
    int $0x21
    movw %bx, old21
    movw %es, old21 + 2
    movw $0x2521, %ax
    movw $handler, %dx
    int $0x21
    movw $installed_text, %dx
    movb $0x09, %ah
    int $0x21
    // Keep the PSP, the code and the buffer.
    movw $__bss_end, %dx
    addw $15, %dx
    shrw $4, %dx
    movw $0x3100, %ax
    int $0x21

dump:
    movw $QUERY, %ax
    int $0x21
    cmpw $ANSWER, %ax
    jne missing
    movb %es:log_full, %dl
    push %dx
    push %ds
    push %es
    pop %ds
    movw %bx, %dx
    movw $1, %bx
    movw $0x4000, %ax
    int $0x21
    pop %ds
    pop %dx
    testb %dl, %dl
    jz 1f
    movw $full_text, %dx
    movb $0x09, %ah
    int $0x21
1:  movw $0x4C00, %ax
    int $0x21

missing:
    movw $missing_text, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

installed_text: .ascii "LOG21 installed\r\n$"
missing_text:   .ascii "LOG21 is not installed\r\n$"
full_text:      .ascii "FULL\r\n$"

    .section .bss
log_buffer:
    .space LOG_SIZE
log_end:
