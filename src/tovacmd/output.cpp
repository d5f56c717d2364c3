#include "tovacmd/output.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/io.h"
#include "host/output_buffer.h"
#include "naming/code_page.h"

namespace {

bool failed = false;
int failure = 0;  // the errno of the write that failed

void send_out();

char pending_bytes[16384];
host::output_buffer pending = {pending_bytes, sizeof pending_bytes, 0, send_out};

void send_out() {
    if (!failed && !host::write_all(STDOUT_FILENO, pending.bytes, pending.used)) {
        failed = true;
        failure = errno;
    }
    pending.used = 0;
}

}  // namespace

bool out_flush() {
    send_out();
    return !failed;
}

void out_note_failure(int error) {
    failed = true;
    failure = error;
}

int out_take_failure() {
    const int error = failed ? failure : 0;
    failed = false;
    failure = 0;
    pending.used = 0;
    return error;
}

void out_text(std::string_view text) {
    if (failed) {
        return;
    }
    // DOS text reaches the host as UTF-8.
    if (host_fs::code_page_active()) {
        const std::string shown = host_fs::utf8_from_dos(text);
        host::buffer_output(&pending, shown.data(), shown.size());
        return;
    }
    host::buffer_output(&pending, text.data(), text.size());
}

void out_line(std::string_view text) {
    out_text(text);
    out_text("\r\n");
}
