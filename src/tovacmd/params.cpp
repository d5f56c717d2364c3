#include "tovacmd/params.h"

#include <string>

#include "tovacmd/messages.h"
#include "tovacmd/output.h"

bool params_fit(const command_args& args, size_t least, size_t most, std::initializer_list<std::string_view> switches) {
    for (const std::string& given : args.switches) {
        bool known = false;
        for (std::string_view option : switches) {
            known = known || given == option;
        }
        if (!known) {
            out_line(std::string(MSG_INVALID_SWITCH) + given);
            return false;
        }
    }
    if (args.words.size() < least) {
        out_line(MSG_PARAMETER_MISSING);
        return false;
    }
    if (args.words.size() > most) {
        out_line(MSG_TOO_MANY_PARAMETERS);
        return false;
    }
    return true;
}
