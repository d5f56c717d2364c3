#include "input/keys.h"

#include "dos/dos.h"
#include "screen/quit.h"

int8_t key_defs[KEY_DEF_COUNT];

int16_t fold_key(int code) {
    if (code >= 'A' && code <= 'Z') return static_cast<int16_t>(code + 32);
    return static_cast<int16_t>(code);
}

int read_key_or_quit() {
    const int code = dos_read_key();
    if (code == DOS_END_OF_INPUT) quit_program();
    return code;
}

namespace {

int whole_key(int code) {
    if (code == DOS_END_OF_INPUT) quit_program();
    if (code == 0) read_key_or_quit();
    return code;
}

}  // namespace

int read_answer_key() { return whole_key(dos_read_key()); }

int read_answer_key_echo() { return whole_key(dos_read_key_echo()); }

int16_t read_browser_key() {
    int code = read_key_or_quit();
    const int prefix = key_defs[KEY_PREFIX];
    if (code == prefix || prefix == -1) {
        const bool led_in = prefix != -1;
        if (led_in) code = read_key_or_quit();
        if (code == key_defs[KEY_DOWN]) {
            code = '2';
        } else if (code == key_defs[KEY_LEFT]) {
            code = '4';
        } else if (code == key_defs[KEY_RIGHT]) {
            code = '6';
        } else if (code == key_defs[KEY_UP]) {
            code = '8';
        } else if (led_in && code != prefix) {
            // A function key, PgDn or Home must not pass for the letter
            // its scan code happens to be: F10 (0, 68) would delete.
            return KEY_NO_ACTION;
        }
    }
    return fold_key(code);
}
