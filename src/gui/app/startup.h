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

// Runs the program: start-up, then the event loop. The exit code. A book given (an absolute path)
// is opened instead of the one the search list finds. When the reader chose to open another book
// (openAnotherBook), the program starts again on that book once its window has closed.
int runProgram(QApplication& application, const QString& book = QString());

// Closes the reading window as Exit does (the note and the settings are written), then starts the
// program again on the book at path.
void openAnotherBook(QWidget* mainWindow, const QString& path);

}  // namespace app
