// Standard input and output. Output is gathered in a small buffer and goes
// out through handle 1 before every read, before a child and at exit.
// Input from the keyboard uses the keyboard functions; redirected input
// (a file, NUL) is read byte by byte through handle 0, where the keyboard
// functions would not tell the end of the input.
#include "dos/dos.h"
#include "dos/int21/int21.h"

namespace {

constexpr uint16_t STDIN = 0;
constexpr uint16_t STDOUT = 1;
constexpr uint16_t STDERR = 2;
constexpr char CR = '\r';
constexpr char LF = '\n';

char out_buffer[256];
uint16_t out_length;

enum input_kind : uint8_t { INPUT_UNKNOWN, INPUT_KEYBOARD, INPUT_STREAM };
input_kind stdin_kind = INPUT_UNKNOWN;
// Standard input is a device (the serial port after CTTY AUX, say): a seek
// there succeeds and moves nothing.
bool stdin_device = false;

// A byte read from a stream that could not be put back by a seek.
int pushed_back = -1;

// IOCTL 4400h: the console device with its standard-input bit set is the
// keyboard; a file or any other device is a stream.
input_kind input() {
    if (stdin_kind == INPUT_UNKNOWN) {
        int21_regs regs{};
        regs.ax = 0x4400;
        regs.bx = STDIN;
        const bool known = !int21(regs);
        stdin_device = known && (regs.dx & 0x80) != 0;
        const bool keyboard = stdin_device && (regs.dx & 0x01) != 0;
        stdin_kind = keyboard ? INPUT_KEYBOARD : INPUT_STREAM;
    }
    return stdin_kind;
}

// One byte from handle 0, or DOS_END_OF_INPUT when none is left.
int stream_byte() {
    if (pushed_back >= 0) {
        const int c = pushed_back;
        pushed_back = -1;
        return c;
    }
    uint8_t c = 0;
    int21_regs regs{};
    regs.ax = 0x3F00;
    regs.bx = STDIN;
    regs.cx = 1;
    regs.dx = near_offset(&c);
    if (int21(regs) || regs.ax == 0) return DOS_END_OF_INPUT;
    return c;
}

// Gives back a byte read too far: the file position goes back by one, so
// that a child reading the same handle sees it too. A device cannot go
// back: the byte is kept for the next read.
void unread_byte(int c) {
    if (stdin_device) {
        pushed_back = c;
        return;
    }
    int21_regs regs{};
    regs.ax = 0x4201;
    regs.bx = STDIN;
    regs.cx = 0xFFFF;  // offset -1
    regs.dx = 0xFFFF;
    if (int21(regs)) pushed_back = c;
}

int keyboard_function(uint16_t function) {
    int21_regs regs{};
    regs.ax = static_cast<uint16_t>(function << 8);
    int21(regs);
    return regs.ax & 0xFF;
}

int read_line_keyboard(char* buffer, size_t capacity) {
    // Buffered input (0Ah): DOS's own line editing and echo, at most
    // capacity - 1 characters typed before the carriage return.
    static uint8_t request[2 + 255];
    request[0] = static_cast<uint8_t>(capacity > 255 ? 255 : capacity);
    request[1] = 0;
    int21_regs regs{};
    regs.ax = 0x0A00;
    regs.dx = near_offset(request);
    int21(regs);
    // DOS echoes the carriage return only; the line feed brings the cursor
    // to the next line.
    dos_write(&LF, 1);
    size_t n = request[1];
    if (n + 1 > capacity) n = capacity - 1;
    for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(request[2 + i]);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int read_line_stream(char* buffer, size_t capacity) {
    int c = stream_byte();
    if (c == DOS_END_OF_INPUT) return DOS_END_OF_INPUT;
    size_t n = 0;
    while (c != DOS_END_OF_INPUT && c != CR && c != LF) {
        if (n + 1 < capacity) buffer[n++] = static_cast<char>(c);
        c = stream_byte();
    }
    if (c == CR) {
        const int next = stream_byte();
        if (next != LF && next != DOS_END_OF_INPUT) unread_byte(next);
    }
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Function 40h until all is written; a disk that is full loses the rest.
void write_handle(uint16_t handle, const char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        int21_regs regs{};
        regs.ax = 0x4000;
        regs.bx = handle;
        regs.cx = static_cast<uint16_t>(length - done > 0xFFFF ? 0xFFFF : length - done);
        regs.dx = near_offset(data + done);
        if (int21(regs) || regs.ax == 0) return;
        done += regs.ax;
    }
}

}  // namespace

void console_flush() {
    write_handle(STDOUT, out_buffer, out_length);
    out_length = 0;
}

void dos_write_error(const char* text, size_t length) { write_handle(STDERR, text, length); }

void dos_write(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (out_length == sizeof out_buffer) console_flush();
        out_buffer[out_length++] = data[i];
    }
}

int dos_read_key() {
    console_flush();
    if (input() == INPUT_KEYBOARD) return keyboard_function(0x08);
    return stream_byte();
}

int dos_read_key_echo() {
    console_flush();
    if (input() == INPUT_KEYBOARD) return keyboard_function(0x01);
    // As function 01h does with redirected input: the byte goes to
    // standard output.
    const int c = stream_byte();
    if (c != DOS_END_OF_INPUT) {
        const char echo = static_cast<char>(c);
        dos_write(&echo, 1);
    }
    return c;
}

int dos_read_line(char* buffer, size_t capacity) {
    console_flush();
    if (capacity == 0) {
        static char discard[1];
        return dos_read_line(discard, 1) == DOS_END_OF_INPUT ? DOS_END_OF_INPUT : 0;
    }
    if (input() == INPUT_KEYBOARD) return read_line_keyboard(buffer, capacity);
    return read_line_stream(buffer, capacity);
}
