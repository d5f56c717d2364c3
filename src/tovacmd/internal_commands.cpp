#include "tovacmd/internal_commands.h"

#include "naming/names.h"

namespace {

struct named_command {
    const char* name;
    internal_command run;
};

const named_command COMMANDS[] = {
    {"COPY", cmd_copy},  {"DEL", cmd_del},       {"ERASE", cmd_del}, {"TYPE", cmd_type}, {"REN", cmd_ren},
    {"RENAME", cmd_ren}, {"DIR", cmd_dir},       {"MD", cmd_md},     {"MKDIR", cmd_md},  {"RD", cmd_rd},
    {"RMDIR", cmd_rd},   {"CD", cmd_cd},         {"CHDIR", cmd_cd},  {"ECHO", cmd_echo}, {"CLS", cmd_cls},
    {"VER", cmd_ver},    {"ATTRIB", cmd_attrib},
};

}  // namespace

internal_command find_internal(std::string_view word) {
    const std::string upper = host_fs::upper_text(word);
    for (const named_command& command : COMMANDS) {
        if (upper == command.name) {
            return command.run;
        }
    }
    return nullptr;
}

bool is_internal_name(std::string_view word) { return find_internal(word) != nullptr; }
