#include "dos/dos.h"
#include "host/io.h"

void dos_write_error(const char* text, size_t length) {
    // Nothing is left to tell a failure to.
    host::write_all(2, text, length);
}
