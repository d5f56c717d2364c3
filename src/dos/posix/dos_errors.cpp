#include "dos_errors.h"

#include <cerrno>

#include "dos/dos_types.h"

int dos_error_of(int host_error, int otherwise) {
    switch (host_error) {
        case EMFILE:
        case ENFILE: return DOS_ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
        case EAGAIN:
        case E2BIG: return DOS_ERROR_INSUFFICIENT_MEMORY;
        case EACCES:
        case EPERM: return DOS_ERROR_ACCESS_DENIED;
        case EIO: return DOS_ERROR_GENERAL_FAILURE;
        default: return otherwise;
    }
}
