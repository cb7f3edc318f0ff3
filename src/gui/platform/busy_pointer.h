#pragma once
// The busy (hourglass) mouse pointer over the whole screen for the length of a scope.

#include <QApplication>
#include <QCursor>

namespace platform {

// An hourglass drawn by the program, still: the desktop theme's busy pointer is an animation
// whose every frame is read from the theme when it is first shown, which at start-up cost more
// than the work it covered.
QCursor busyCursor();

class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(busyCursor()); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace platform
