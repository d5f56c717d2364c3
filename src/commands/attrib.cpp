#include "commands/attrib.h"

#include "base/text.h"
#include "commands/failure.h"
#include "dos/dos.h"
#include "input/keys.h"

uint8_t ask_attr_bits() {
    put_raw("Hidden_bit(1/0)=");
    const uint8_t hidden = read_answer_key_echo() == '1' ? 1 : 0;
    put_raw("          ReadOnly_bit(1/0)=");
    const uint8_t read_only = read_answer_key_echo() == '1' ? 1 : 0;
    put_line_end();
    return static_cast<uint8_t>(2 * hidden + read_only);
}

// Only hidden and read-only change; every other bit stays.
constexpr uint16_t KEPT_ATTR_BITS = 0xFF & ~(ATTR_HIDDEN | ATTR_READ_ONLY);

void set_file_attributes(const char* name, uint8_t attr_bits) {
    uint16_t attr = 0;
    // Without the file's own word there is nothing sound to write back.
    int error = dos_get_attributes(name, &attr);
    if (error == 0) error = dos_set_attributes(name, static_cast<uint16_t>(attr_bits | (attr & KEPT_ATTR_BITS)));
    if (error != 0) report_file_failure(error, name);
}
