#pragma once
// How the program ends when it is asked to from outside: SIGTERM, SIGHUP or SIGINT, or the
// desktop session ending (Qt's commit-data request). Nobody is there to answer a box then, so the
// end never shows one: the settings are written first, then the note being typed (merged with
// another copy's changes if need be), any failure goes to stderr and to the notice of the next
// start (platform/end_report.h), and the main window is closed without its own writes. Exit and
// the close button still end as they always did.

#include <QString>

class QWidget;

namespace app {

// Installs the signal handlers and the commit-data connection. Called by the start-up before
// anything else, and by any program that runs the reading window in its own way.
void installEndOfSession();

// Ends the program as described above. Asked before the window is up (during start-up), it is
// remembered: endOfSessionPending() then tells the start-up to do it as soon as the window is.
// Asked again while the end runs, it does nothing.
void requestEndOfSession();
bool endOfSessionPending();
// True from the moment such an end begins for the main window: it then closes without writing
// anything and calls finishEndOfSession, which ends the program.
bool endingUnattended(const QWidget& window);
void finishEndOfSession(QWidget& window);

// From now on an end asked from outside that has not ended the program within a second ends the
// process there and then (whatever it was waiting on), after saying so on stderr. The program
// sets it; a test that runs the window in its own process leaves it off.
void limitEndOfSession();

// What the reader is told when the settings, or the place in the book kept with them, could not
// be written at the end, whether in a box of Exit or in the next start's notice.
QString settingsNotSavedText(const QString& error);
QString placeNotKeptText(const QString& error);

// Tells, in a box over the window, what went wrong at the last end nobody watched, if anything.
void tellLastEnd(QWidget* window);

}  // namespace app
