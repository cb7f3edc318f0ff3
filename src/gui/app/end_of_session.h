#pragma once
// How the program ends when it is asked to from outside: SIGTERM, SIGHUP or SIGINT, or the
// desktop session ending (Qt's commit-data request). Each does what Exit does: the main window
// is closed, which writes the note being typed, saves the settings and ends the program.

namespace app {

// Installs the signal handlers and the commit-data connection. Called by the start-up before
// anything else, and by any program that runs the reading window in its own way.
void installEndOfSession();

// Closes the main window as Exit does. Asked before the window is up (during start-up), it is
// remembered: endOfSessionPending() then tells the start-up to do it as soon as the window is.
void requestEndOfSession();
bool endOfSessionPending();

}  // namespace app
