#include "tovacmd/dos_device.h"

#include "tovacmd/dos_text.h"

std::string device_host_path(const std::string& dos_path) {
    const size_t cut = dos_path.find_last_of(":\\");
    std::string name = dos_path.substr(cut == std::string::npos ? 0 : cut + 1);
    name = upper_ascii(name.substr(0, name.find('.')));
    if (name == "NUL") {
        return "/dev/null";
    }
    if (name == "CON") {
        return "/dev/tty";
    }
    return {};
}
