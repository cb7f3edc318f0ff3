#pragma once
// The program's own fonts. The window designs give every control a size in twips that was
// measured for a small sans-serif dialog font; a desktop whose font is larger (or a platform
// theme that sets its own) would cut the captions. So the windows draw their controls in the
// program's font, whatever the desktop's is, and follow the desktop only in its dots per inch,
// which scale the twips and the points alike.
//
// Menus, message boxes and the common dialogs size themselves to their text, so they keep the
// desktop's font.

#include <QFont>

class QApplication;
class QWidget;

namespace core {
struct DisplaySettings;
}

namespace platform {

// Arial, 8 points: the font the window designs are measured for.
QFont dialogFont();

// Gives a window (or the part of one that holds the designed controls) the dialog font. Its
// controls inherit it unless they set a font of their own; a font the desktop sets later for
// the whole application does not reach them.
void useDialogFont(QWidget* window);

// The reading font of the display settings (name, size, bold, italic) on a text box's own font:
// the page and note boxes, the temporary window and the options' sample are all given it so.
QFont displayFont(QFont font, const core::DisplaySettings& settings);

// The look the designs hold in on every desktop: a fixed style (Fusion, with frames whose
// title sits on the top line of the box, inside it) whatever style the desktop chooses.
void useProgramStyle(QApplication& application);

}  // namespace platform
