// Key codes as the browser sees them.
#pragma once
#include <stdint.h>

constexpr int KEY_DEF_COUNT = 5;
enum : int { KEY_PREFIX = 0, KEY_DOWN = 1, KEY_LEFT = 2, KEY_RIGHT = 3, KEY_UP = 4 };
// The cursor-key definitions of argument 3; all 0 without it.
extern int8_t key_defs[KEY_DEF_COUNT];

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
// A lead-in and a second code that no definition names: no key of the
// browser's, so it only rings the bell.
constexpr int16_t KEY_NO_ACTION = 256;

int16_t fold_key(int code);
// A key without echo; end of input ends the program as the quit key does.
int read_key_or_quit();
// The answer to a one-key question, without and with echo, ended the same
// way at end of input. A key whose first code is 0 (a cursor or function
// key) is read whole, its second code unechoed, and answers once, as 0.
int read_answer_key();
int read_answer_key_echo();
// One browser key: read, cursor keys translated, folded; KEY_NO_ACTION
// for a two-code key that is no cursor key.
int16_t read_browser_key();
