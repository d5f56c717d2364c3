#include "base/dos_errors.h"

#include "dos/dos_types.h"

const char* dos_error_text(int code) {
    switch (code) {
        case DOS_ERROR_FILE_NOT_FOUND: return "File not found";
        case DOS_ERROR_PATH_NOT_FOUND: return "Path not found";
        case DOS_ERROR_TOO_MANY_OPEN_FILES: return "Too many open files";
        case DOS_ERROR_ACCESS_DENIED: return "Access denied";
        case DOS_ERROR_INSUFFICIENT_MEMORY: return "Insufficient memory";
        case DOS_ERROR_GENERAL_FAILURE: return "General failure";
        default: return nullptr;
    }
}
