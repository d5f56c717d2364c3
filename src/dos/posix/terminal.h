// The terminal of tova's machine is the host's: key mode for keys and for
// lines (the console edits lines itself), the restore on every way out.
#pragma once
#include "host/terminal_modes.h"

namespace terminal = host::terminal;
