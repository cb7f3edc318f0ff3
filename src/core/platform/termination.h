#pragma once
// The signals by which the system asks a program to end (SIGTERM at shutdown, SIGHUP when the
// terminal or the login goes, SIGINT from Ctrl+C) turned into an ordinary call on the UI thread,
// so that the program can end as it ends by its own Exit, instead of dying on the spot.

#include <functional>

namespace core::platform {

// From now on each of the three signals makes request run on the thread that called this, from
// its event loop. The signal handler itself only writes a byte to a pipe; a second signal while
// request runs (request may open a message box and so an event loop of its own) does not run it
// again and does not end the program either. Calling it again replaces request. False when the
// handlers could not be installed (the signals then keep their default effect).
bool installTerminationSignals(std::function<void()> request);

}  // namespace core::platform
