// The machine services the core relies on. One header, plain functions;
// the implementation is chosen at link time: posix/ on a host, int21/ on
// real DOS, and a scripted machine in the tests. Nothing here includes an
// operating-system header, so the core builds freestanding. The words these
// services speak (attributes, the find record, dates) are in dos_vocabulary/.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "dos_vocabulary/dos_errors.h"
#include "dos_vocabulary/dos_types.h"

// Called first thing by main, before anything else here.
void dos_start(int argc, char** argv);

// The value of the environment variable name, cut to capacity bytes with
// its zero; false when it is not set.
bool dos_get_environment(const char* name, char* text, size_t capacity);

// Zero-filled memory, taken at start-up only; 0 when none is left.
void* dos_alloc(size_t size);

// Ends the program with the given status; pending output is written first.
[[noreturn]] void dos_exit(int status);

// Search (1Ah, 4Eh, 4Fh). 0 when an entry was found and the buffer filled,
// else DOS's error code: nothing (more) matches, or why the search failed.
void dos_set_dta(dos_find_buffer* buffer);
int dos_find_first(const char* pattern, uint8_t attr_mask);
int dos_find_next();
// How many more entries Find Next would give for the search in the buffer
// (volume labels not counted), the search then over: a listing that keeps
// only its first entries still tells how many match. On DOS the find-next
// loop itself; a host counts without reading what a find reports.
uint32_t dos_find_count_rest();

// Drives and directories (19h, 0Eh, 47h, 3Bh). Drive numbers count from 0
// for A: in dos_set_default_drive; dos_get_current_dir and
// dos_get_free_space take 0 for the default drive, 1 for A: and so on.
uint8_t dos_get_default_drive();
void dos_set_default_drive(uint8_t drive);
// Fills 64 bytes: the path without drive and leading backslash.
int dos_get_current_dir(uint8_t drive, char* path64);
int dos_change_dir(const char* path);

// Free space (36h), widened so that a host can report any size.
struct dos_disk_space {
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
    uint64_t free_clusters;
};
int dos_get_free_space(uint8_t drive, dos_disk_space* space);

// File attributes (43h). 0 on success, else DOS's error code
// (dos_vocabulary/dos_errors.h).
int dos_get_attributes(const char* name, uint16_t* attr);
int dos_set_attributes(const char* name, uint16_t attr);

// The name a listed entry has on the host when it is not its DOS name (an
// alias, a volume's short name), as the console shows it: its control
// bytes and malformed characters as "?", cut to `columns` of the screen and
// to capacity bytes with the zero. Its length; 0 when the entry has no
// other name, as on DOS, whose names are its names.
size_t dos_host_name(const char* name, char* text, size_t capacity, int columns);

// Console. Keys are 0 to 255; DOS_END_OF_INPUT when input has ended.
enum : int { DOS_END_OF_INPUT = -1 };
int dos_read_key();       // 08h: without echo
int dos_read_key_echo();  // 01h: with echo
// Reads one line without its line end into buffer (capacity bytes, zero
// included; a longer line is cut). At end of input nothing is stored and
// DOS_END_OF_INPUT is returned; otherwise the stored length.
int dos_read_line(char* buffer, size_t capacity);
// Writes bytes to the console as DOS's would show them (a host console
// homes the cursor after a screen clear, as DOS does); the layer may buffer
// them until the next read, the next child or the exit.
void dos_write(const char* data, size_t length);

// Writes a message to standard error, unbuffered: for failures that end
// the program before anything is drawn.
void dos_write_error(const char* text, size_t length);

// Runs text through the command interpreter with " /c" and waits. 0 when
// it ran and ended with code 0; otherwise non-zero, and
// dos_interpreter_missing() tells whether the interpreter was not found.
uint16_t dos_run_command(const char* text);
int dos_interpreter_missing();

// Whether the user of this machine asked for no colours (NO_COLOR set and
// not empty on a host); 0 where there is no such wish.
int dos_no_color_asked();

// Why the last command could not be started, as a DOS error code
// (DOS_TOO_MANY_OPEN_FILES, ...); 0 when it started, or when no code
// tells more than dos_interpreter_missing.
int dos_run_error();
