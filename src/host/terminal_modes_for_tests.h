// What only the tests of the terminal's modes reach: neither tova nor
// tovacmd sets it.
#pragma once

namespace host::terminal {

// Called between a change of the modes and its record, so that a test can
// deliver a signal exactly there; none when null.
extern void (*mode_change_seam)();

}  // namespace host::terminal
