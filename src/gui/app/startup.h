#pragma once
// Program start and the shared procedures that belong to no window.

#include <QString>

class QWidget;
class QApplication;

namespace app {

// Places a window in the middle of the screen from its outer size; negative places are kept.
void CenterForm(QWidget* window);

// The whole start of the program up to the first page on the screen. Returns false when the
// program must end at once (no book, or one that cannot be opened).
bool startProgram();

// Runs the program: start-up, then the event loop. The exit code.
int runProgram(QApplication& application);

}  // namespace app
