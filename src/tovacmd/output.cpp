#include "tovacmd/output.h"

#include "host/io.h"

#include <string>
#include <unistd.h>

namespace {

constexpr size_t FLUSH_AT = 16384;

std::string pending;
bool failed = false;

}  // namespace

bool out_flush() {
    if (!failed && !host::write_all(STDOUT_FILENO, pending.data(), pending.size())) {
        failed = true;
    }
    pending.clear();
    return !failed;
}

void out_text(std::string_view text) {
    if (failed) {
        return;
    }
    pending.append(text);
    if (pending.size() >= FLUSH_AT) {
        out_flush();
    }
}

void out_line(std::string_view text) {
    out_text(text);
    out_text("\r\n");
}
