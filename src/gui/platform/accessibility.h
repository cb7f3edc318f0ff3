#pragma once
// Names for the controls that a screen reader cannot take from a caption of their own, and the
// role of the windows that are neither dialogs nor the main window.

#include <QString>

class QComboBox;
class QLabel;

namespace platform {

// A list box is announced on Linux by its current entry; a screen reader takes its name from
// the label that points at it as its buddy. This gives the box a buddy label that carries the
// name (made beside the box, hidden from sight where the design shows no label: Qt keeps a
// hidden label in the accessibility tree and reports it as the box's label), and names the
// box, its drop-down list and its typing field (when it has one) for the other platforms too.
// Call it once the box is made editable or not, and named. Returns the label.
QLabel* nameListBox(QComboBox* box, const QString& name);

// The same for a list box that has a visible label of its own in the design: the label
// becomes its buddy and the box takes the label's text as its name.
void nameListBoxBy(QComboBox* box, QLabel* label);

// Qt gives a top-level window made of a plain widget (the Feast wizard, the all-notes window) the
// role of a mere client area, "filler" to a screen reader, which then announces no window when it
// opens. From this call on, such a window is a frame named by its title, as the main window is.
// Call it once the application object is made.
void announceWindowsAsFrames();

// Qt's bridge to the accessibility bus looks once, at start, whether a screen reader is on, and
// never notices one switched on later: a screen reader started after the program would never
// find it. With this call the program registers on the bus whenever there is one, unless the
// environment already says what to do (QT_LINUX_ACCESSIBILITY_ALWAYS_ON). Call it before the
// application object is made.
void registerOnAccessibilityBus();

}  // namespace platform
