#include "host/line_ends.h"

namespace host {

bool line_end_pairing::passes_over(int byte) {
    const bool paired = after_cr_ && byte == '\n';
    after_cr_ = false;
    return paired;
}

}  // namespace host
