// The escape sequences the screen is built from.
#pragma once

#define ESC "\x1b"
constexpr const char SEQ_HOME[] = ESC "[H";
constexpr const char SEQ_STATUS_LINE[] = ESC "[H" ESC "[22B";
constexpr const char SEQ_INFO_AREA[] = ESC "[H" ESC "[42C";
constexpr const char SEQ_INFO_TIME[] = ESC "[H" ESC "[57C";
constexpr const char SEQ_INFO_SIZE[] = ESC "[H" ESC "[66C";
constexpr const char SEQ_INFO_ATTR[] = ESC "[H" ESC "[75C";
constexpr const char SEQ_UP[] = ESC "[1A";
constexpr const char SEQ_DOWN[] = ESC "[1B";
constexpr const char SEQ_RIGHT_CELL[] = ESC "[15C";
constexpr const char SEQ_LEFT_CELL[] = ESC "[15D";
constexpr const char SEQ_SAVE[] = ESC "[s";
constexpr const char SEQ_RESTORE[] = ESC "[u";
constexpr const char SEQ_ERASE_LINE[] = ESC "[K";
constexpr const char SEQ_ATTR_OFF[] = ESC "[0m";
constexpr const char SEQ_CLEAR[] = ESC "[m" ESC "[2J";
constexpr const char BELL[] = "\a";
#undef ESC

// Opens the status line: cursor to its start, attributes off, line erased.
void open_status_line();
// The full screen clear: init_seq, then attributes off and erase.
void clear_screen();
