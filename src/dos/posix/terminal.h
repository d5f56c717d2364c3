// The terminal of tova's machine is the host's: key mode for the browser,
// line mode for typed lines, the restore on every way out.
#pragma once
#include "host/terminal_modes.h"

namespace terminal = host::terminal;
