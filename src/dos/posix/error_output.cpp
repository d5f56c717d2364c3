#include <unistd.h>

#include "dos/dos.h"

void dos_write_error(const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(2, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}
