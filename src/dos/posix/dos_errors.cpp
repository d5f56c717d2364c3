#include "dos_errors.h"

#include <cerrno>

#include "dos_vocabulary/dos_errors.h"

int dos_error_of(int host_error, int otherwise) {
    switch (host_error) {
        case ENOENT: return DOS_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return DOS_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return DOS_TOO_MANY_OPEN_FILES;
        case ENOMEM:
        case EAGAIN:
        case E2BIG: return DOS_INSUFFICIENT_MEMORY;
        case EACCES:
        case EPERM:
        case EROFS: return DOS_ACCESS_DENIED;
        case EIO: return DOS_GENERAL_FAILURE;
        default: return otherwise;
    }
}
