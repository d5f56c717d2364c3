// The host's own name of the entry under the cursor, on the status line
// while the information line is on.
#pragma once

// The status line holds a host name. Whoever else opens the status line or
// clears the screen writes over it.
extern bool host_name_shown;

// Shows the host name of the listed entry the path names when it has one,
// else erases the one shown.
void draw_host_name(const char* path);
// Erases the host name shown, if any; another writer's text stays.
void erase_host_name();
