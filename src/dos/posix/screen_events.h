// The signals after which the terminal may no longer show the screen: a
// continue after a stop (the shell drew on it meanwhile) and a change of
// the window's size. Their handlers only note the request and wake the
// input wait through a pipe; the screen is painted there.
#pragma once

namespace screen_events {

// Installs the handlers when standard output is a terminal.
void start();
// The descriptor that turns readable when a repaint was asked; -1 when
// there is none.
int wake_descriptor();
// Whether a repaint was asked since the last call; clears the request.
bool take_request();

}  // namespace screen_events
