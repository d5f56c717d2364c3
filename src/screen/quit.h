// The end of the program: the screen given back as it was found.
#pragma once

// Restores the look and init_seq, clears the screen and exits with status 1.
[[noreturn]] void quit_program();
