// DOS's error codes as int 21h reports them, and the words DOS says them in.
// Beneath dos.h, so the core, the machines and the interpreter share them.
#pragma once

enum : int {
    DOS_FILE_NOT_FOUND = 2,
    DOS_PATH_NOT_FOUND = 3,
    DOS_TOO_MANY_OPEN_FILES = 4,
    DOS_ACCESS_DENIED = 5,
    DOS_INSUFFICIENT_MEMORY = 8,
    DOS_INVALID_DRIVE = 15,
    DOS_NO_MORE_FILES = 18,
    DOS_GENERAL_FAILURE = 31,
};

// The message for a code; a search that finds nothing more says
// "File not found", as COMMAND does. No code (0) has no message.
constexpr const char* dos_error_text(int code) {
    switch (code) {
        case 0: return nullptr;
        case DOS_FILE_NOT_FOUND:
        case DOS_NO_MORE_FILES: return "File not found";
        case DOS_PATH_NOT_FOUND: return "Path not found";
        case DOS_TOO_MANY_OPEN_FILES: return "Too many open files";
        case DOS_ACCESS_DENIED: return "Access denied";
        case DOS_INSUFFICIENT_MEMORY: return "Insufficient memory";
        case DOS_INVALID_DRIVE: return "Invalid drive specification";
        default: return "General failure";
    }
}
