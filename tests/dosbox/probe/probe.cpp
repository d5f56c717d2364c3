// A small DOS program that exercises the int 21h layer on its own, without
// the core: arguments, memory, 64-bit division, search and attributes,
// input at its end, a child run through COMSPEC, and the current
// directory's bounds. Its output is
// compared with an expected stream under DOSBox.
#include <stddef.h>
#include <stdint.h>

#include "dos/dos.h"

namespace {

// Walks to the terminating zero and leaves it out of the count, so the text must be
// zero-terminated and must not be null.
size_t length_of(const char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void put(const char* text) { dos_write(text, length_of(text)); }
void line(const char* text) {
    put(text);
    put("\r\n");
}

void put_decimal(uint64_t value) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so 21 places are enough.
    char digits[21];
    int n = 0;
    // Digits come out lowest first and are written back to front: 120 is stored as 0, 2, 1. The
    // test stands at the end of the loop so that zero still gives one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) dos_write(&digits[--n], 1);
}

void put_signed(int64_t value) {
    if (value < 0) {
        put("-");
        // Negated as an unsigned number, because the lowest int64_t has no positive counterpart:
        // -2^63 becomes 2^63 here without signed overflow.
        put_decimal(0 - static_cast<uint64_t>(value));
    } else {
        put_decimal(static_cast<uint64_t>(value));
    }
}

// Hexadecimal by shifts alone, so that it does not depend on division.
void put_hex(uint64_t value) {
    static const char HEX[] = "0123456789ABCDEF";
    // Highest four bits first and with leading zeros, so the width is fixed at 16 digits: 100
    // prints as 0000000000000064.
    for (int shift = 60; shift >= 0; shift -= 4) dos_write(&HEX[(value >> shift) & 15], 1);
}

bool equal(const char* a, const char* b) {
    size_t i = 0;
    while (a[i] != 0 && a[i] == b[i]) ++i;
    // The loop stops at the first difference or at the end of a. The two characters there match
    // only when both texts ended: "arg" against "args" compares 0 with 's' and fails.
    return a[i] == b[i];
}

void show_args(int argc, char** argv) {
    put("argc=");
    put_decimal(static_cast<uint64_t>(argc));
    line("");
    for (int i = 0; i < argc; ++i) {
        // The brackets make empty arguments and blanks at either end visible in the output.
        put("[");
        put(argv[i]);
        line("]");
    }
}

// Gives none of its blocks back. The last loop uses up what dos_alloc can hand out, so the checks
// that main runs afterwards must do without it.
void check_memory() {
    uint8_t* a = static_cast<uint8_t*>(dos_alloc(100));
    uint8_t* b = static_cast<uint8_t*>(dos_alloc(1000));
    // Goes false on a refused block or a wrong byte and stays false. The loops below test it
    // first, so they never touch a null pointer.
    bool zero = a != nullptr && b != nullptr;
    for (int i = 0; zero && i < 100; ++i) zero = a[i] == 0;
    for (int i = 0; zero && i < 1000; ++i) zero = b[i] == 0;
    // With a filled and b still all zero, the two blocks do not overlap.
    for (int i = 0; zero && i < 100; ++i) a[i] = 0xAA;
    for (int i = 0; zero && i < 1000; ++i) zero = b[i] == 0;
    put("alloc zero-filled and apart: ");
    line(zero && b >= a + 100 ? "yes" : "no");
    put("alloc of 60000 bytes: ");
    line(dos_alloc(60000) == nullptr ? "refused" : "granted");
    // What is left can be had to the last few bytes, then nothing.
    size_t total = 0;
    // Sizes halve from 32768 down to 4, and each is asked for until refused. What one size leaves
    // over is picked up by the smaller ones.
    for (size_t chunk = 32768; chunk >= 4; chunk /= 2) {
        while (dos_alloc(chunk) != nullptr) total += chunk;
    }
    put("alloc until refused: ");
    line(total > 30000 && dos_alloc(4) == nullptr ? "ok" : "wrong");
}

// A dividend and its divisor; no divisor may be zero. The table has divisors below, at and above
// 32 bits, and cases with the divisor larger than the dividend: 5 / 0x123456789 gives 0 rest 5.
struct division_case {
    uint64_t n;
    uint64_t d;
};

// Volatile so that the compiler divides at run time, through the helpers.
volatile division_case DIVISIONS[] = {
    {100, 7},
    {0xFFFFFFFFFFFFFFFFull, 10},
    {0x123456789ABCDEF0ull, 0x12345ull},
    {0xFFFFFFFFFFFFFFFFull, 0x100000000ull},
    {0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull},
    {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull},
    {262111744ull * 1000, 4096},
    {5, 0x123456789ull},
};

// Paired by index with SIGNED_D. The quotient is cut towards zero and the rest takes the
// dividend's sign: -100 / 7 is -14 rest -2, 100 / -7 is -14 rest 2, and -100 / -7 is 14 rest -2.
volatile int64_t SIGNED_N[] = {-100, 100, -100, -9000000000000000000ll};
volatile int64_t SIGNED_D[] = {7, -7, -7, 1000000007};

void check_division() {
    for (const volatile division_case& c : DIVISIONS) {
        // One read of each volatile field, so the operands printed are the ones divided.
        const uint64_t n = c.n;
        const uint64_t d = c.d;
        put_hex(n);
        put(" / ");
        put_hex(d);
        put(" = ");
        put_hex(n / d);
        put(" rest ");
        put_hex(n % d);
        line("");
    }
    // The bound is written out: a pair added to the two arrays needs it raised as well.
    for (int i = 0; i < 4; ++i) {
        const int64_t n = SIGNED_N[i];
        const int64_t d = SIGNED_D[i];
        put_signed(n);
        put(" / ");
        put_signed(d);
        put(" = ");
        put_signed(n / d);
        put(" rest ");
        put_signed(n % d);
        line("");
    }
}

// The disk transfer area for the searches. DOS keeps its address after dos_set_dta, so it has
// static storage and does not vanish with a stack frame.
dos_find_buffer found;

void check_files() {
    char dir[64];
    dos_get_current_dir(0, dir);
    put("drive ");
    const char letter = static_cast<char>('A' + dos_get_default_drive());
    dos_write(&letter, 1);
    put(": dir \\");
    line(dir);

    dos_set_dta(&found);
    found.size_high = 0xDEADBEEF;
    int rc = dos_find_first("*.*", 0x1E);
    while (rc == 0) {
        put(found.name);
        put(" attr ");
        put_hex(found.attr);
        put(" stamp ");
        put_hex(static_cast<uint64_t>(found.date) << 16 | found.time);
        put(" size ");
        put_decimal(found.attr & 0x10 ? 0 : found.size);
        put(" high ");
        put_decimal(found.size_high);
        line("");
        found.size_high = 0xDEADBEEF;
        rc = dos_find_next();
    }
    put("no more, high ");
    put_decimal(found.size_high);
    line("");
    // Failures give DOS's own error code, as AX holds it with the carry.
    put("find_first of a missing name: error ");
    put_decimal(static_cast<uint64_t>(dos_find_first("NOPE.XYZ", 0x1E)));
    line("");
    put("find_first in a missing folder: error ");
    put_decimal(static_cast<uint64_t>(dos_find_first("NODIR\\*.*", 0x1E)));
    line("");

    uint16_t attr = 0xFFFF;
    put("attributes of A.TXT: ");
    dos_get_attributes("A.TXT", &attr);
    put_hex(attr);
    line("");
    dos_set_attributes("A.TXT", static_cast<uint16_t>((attr & 0xFC) | 0x03));
    dos_get_attributes("A.TXT", &attr);
    put("after setting hidden and read-only: ");
    put_hex(attr);
    line("");
    dos_set_attributes("A.TXT", 0x20);
    put("attributes of a missing file: error ");
    put_decimal(static_cast<uint64_t>(dos_get_attributes("NOPE.XYZ", &attr)));
    put(", set: error ");
    put_decimal(static_cast<uint64_t>(dos_set_attributes("NOPE.XYZ", 0x20)));
    line("");

    put("change to SUB: ");
    put_decimal(static_cast<uint64_t>(dos_change_dir("SUB")));
    dos_get_current_dir(0, dir);
    put(" dir \\");
    line(dir);
    dos_change_dir("..");
    put("change to a missing dir: ");
    line(dos_change_dir("NOPE") != 0 ? "error" : "no error");

    dos_disk_space space{};
    put("free space query: ");
    put_decimal(static_cast<uint64_t>(dos_get_free_space(0, &space)));
    line(space.sectors_per_cluster != 0 && space.bytes_per_sector != 0 ? " with figures" : " without figures");
    space.sectors_per_cluster = 99;
    put("free space of drive Y: ");
    put_decimal(static_cast<uint64_t>(dos_get_free_space(25, &space)));
    put(" ");
    put_decimal(space.sectors_per_cluster + space.bytes_per_sector + space.free_clusters);
    line("");

    dos_set_default_drive(24);  // no drive Y: nothing changes
    put("after selecting a missing drive: ");
    const char still = static_cast<char>('A' + dos_get_default_drive());
    dos_write(&still, 1);
    line("");
}

// The command has already run when this is entered, since it is an argument of the call. The
// child's output therefore comes before its status line, and the missing-interpreter question is
// about that run.
void show_status(const char* what, uint16_t status) {
    put(what);
    put(": status ");
    put_hex(status);
    put(" missing ");
    put_decimal(static_cast<uint64_t>(dos_interpreter_missing()));
    line("");
}

void check_exec() {
    line("before the child");
    show_status("echo hi", dos_run_command("echo hi   "));
    line("after the child");
    // The longest text that fits the command tail, then one more.
    char text[124];
    text[0] = 'e';
    text[1] = 'c';
    text[2] = 'h';
    text[3] = 'o';
    text[4] = ' ';
    // Fills places 5 to 120, which with "echo " makes 121 characters. The 122nd later replaces the
    // terminator, and a new one goes behind it.
    for (int i = 5; i < 121; ++i) text[i] = static_cast<char>('a' + i % 26);
    text[121] = 0;
    show_status("121 characters", dos_run_command(text));
    text[121] = 'x';
    text[122] = 0;
    show_status("122 characters", dos_run_command(text));
    show_status("exit code", dos_run_command("NOSUCH"));
    // A command that works, run after the ones before it, shows that they leave nothing behind
    // that stops the next.
    show_status("again", dos_run_command("echo again"));
}

// Reads in a fixed order that the input must follow: keys up to a '.', which is consumed, one
// echoed key, then lines up to the end of the input.
void check_input() {
    int key = 0;
    while ((key = dos_read_key()) != DOS_END_OF_INPUT && key != '.') {
        put("key ");
        put_decimal(static_cast<uint64_t>(key));
        line("");
    }
    put("echo key: ");
    key = dos_read_key_echo();
    line("");
    put("echo key code ");
    put_decimal(static_cast<uint64_t>(key));
    line("");
    char buffer[8];
    int n = 0;
    while ((n = dos_read_line(buffer, sizeof buffer)) != DOS_END_OF_INPUT) {
        put("line ");
        put_decimal(static_cast<uint64_t>(n));
        put(" [");
        put(buffer);
        line("]");
    }
    // A marker: the reads below come after the end of the input, and a line read there must leave
    // the buffer as it is.
    buffer[0] = 'z';
    buffer[1] = 0;
    put("end of input: ");
    put(dos_read_key() == DOS_END_OF_INPUT ? "key " : "no key ");
    put(dos_read_key_echo() == DOS_END_OF_INPUT ? "echo " : "no echo ");
    put(dos_read_line(buffer, sizeof buffer) == DOS_END_OF_INPUT ? "line " : "no line ");
    line(buffer[0] == 'z' ? "untouched" : "changed");
}

// Puts keys into the BIOS keyboard buffer (int 16h, function 05h), so
// that the next program reads them from the keyboard itself; "~" stands
// for Enter. The buffer holds 15 keys.
void stuff_keys(const char* keys) {
    for (const char* k = keys; *k != 0; ++k) {
        // Scan code in the high byte, character in the low one. Enter gets both, 1C and 0D; other
        // keys go in with scan code 0.
        const uint16_t key = *k == '~' ? 0x1C0D : static_cast<uint8_t>(*k);
        uint32_t ax = 0x0500;
        uint32_t cx = key;
        // EBP is saved by hand around the interrupt because it may serve as the frame pointer and
        // cannot be named as clobbered. AX and CX are both input and output, so the compiler does
        // not count on their old values.
        asm volatile("pushl %%ebp\n\tint $0x16\n\tpopl %%ebp" : "+a"(ax), "+c"(cx) : : "memory", "cc");
        // AL is 0 when the key was stored. A refused key is reported and dropped, and the loop
        // goes on with the next.
        if ((ax & 0xFF) != 0) line("keyboard buffer full");
    }
}

// The current directory into a 64-byte buffer with guard bytes behind it:
// whatever DOS answers, the guard must stay.
void check_current_dir() {
    // One struct, so that guard lies directly behind dir and an overlong answer lands in it.
    struct {
        char dir[64];
        char guard[64];
    } buffer;
    for (char& c : buffer.guard) c = '#';
    dos_get_current_dir(0, buffer.dir);
    put("dir \\");
    line(buffer.dir);
    put("length ");
    put_decimal(length_of(buffer.dir));
    line("");
    bool kept = true;
    for (char c : buffer.guard) kept = kept && c == '#';
    line(kept ? "guard kept" : "guard overwritten");
}

}  // namespace

// dos_start comes before any other call of the DOS layer. The first argument picks one check;
// without one, with an unknown word, or with "stuff" and no keys, the full run follows. The runs
// end with status 3, except for "stuff", which ends with 0.
int main(int argc, char** argv) {
    dos_start(argc, argv);
    if (argc > 1 && equal(argv[1], "args")) {
        show_args(argc, argv);
    } else if (argc > 1 && equal(argv[1], "input")) {
        check_input();
    } else if (argc > 2 && equal(argv[1], "stuff")) {
        stuff_keys(argv[2]);
        dos_exit(0);
    } else if (argc > 1 && equal(argv[1], "exec")) {
        check_exec();
    } else if (argc > 1 && equal(argv[1], "cwd")) {
        check_current_dir();
    } else {
        line("hello");
        check_memory();
        check_division();
        check_files();
        check_exec();
    }
    put("exit 3");
    dos_exit(3);
}
