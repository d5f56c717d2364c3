#include "tovacmd/output.h"

#include "host/io.h"
#include "host/output_buffer.h"
#include "host_fs/code_page.h"

#include <string>
#include <unistd.h>

namespace {

bool failed = false;

void send_out();

char pending_bytes[16384];
host::output_buffer pending = {pending_bytes, sizeof pending_bytes, 0, send_out};

void send_out() {
    if (!failed && !host::write_all(STDOUT_FILENO, pending.bytes, pending.used)) {
        failed = true;
    }
    pending.used = 0;
}

}  // namespace

bool out_flush() {
    send_out();
    return !failed;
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
