#include "tovacmd/dos_device.h"

#include "naming/names.h"

namespace {

constexpr const char* NUL_PATH = "/dev/null";
constexpr const char* CON_PATH = "/dev/tty";

}  // namespace

bool names_device(const std::string& dos_path, named_file* device) {
    const size_t cut = dos_path.find_last_of(":\\/");
    const std::string name = dos_path.substr(cut == std::string::npos ? 0 : cut + 1);
    if (!host_fs::is_device_name(name)) {
        return false;
    }
    const std::string base = host_fs::upper_text(name.substr(0, name.find('.')));
    device->device = true;
    if (base == "NUL") {
        device->host_path = NUL_PATH;
    } else if (base == "CON") {
        device->host_path = CON_PATH;
    } else {
        device->host_path.clear();
    }
    return true;
}
