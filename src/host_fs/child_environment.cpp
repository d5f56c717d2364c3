// What a child program inherits of the DOS machine: the drive state, the
// folders of its current directories and the names as they were shown, as this process holds them now. Copies of them
// this process inherited are replaced, never passed on beside them.
#include "host_fs/child_environment.h"

#include <cstring>
#include <string>
#include <vector>

#include "host_fs/drives.h"
#include "host_fs/handed_steps.h"
#include "host_fs/pins.h"

extern char** environ;

namespace host_fs {
namespace {

constexpr const char* CURDIRS_NAME = "TOVA_CURDIRS";
constexpr const char* PINS_NAME = "TOVA_PINS";
constexpr const char* STEPS_NAME = "TOVA_STEPS";

bool is_variable(const char* entry, const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

}  // namespace

std::vector<std::string> child_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (is_variable(*e, CURDIRS_NAME) || is_variable(*e, PINS_NAME) || is_variable(*e, STEPS_NAME)) continue;
        env.emplace_back(*e);
    }
    env.push_back(std::string(CURDIRS_NAME) + "=" + curdirs_for_child());
    env.push_back(std::string(PINS_NAME) + "=" + pins_for_child());
    env.push_back(std::string(STEPS_NAME) + "=" + steps_for_child());
    return env;
}

}  // namespace host_fs
