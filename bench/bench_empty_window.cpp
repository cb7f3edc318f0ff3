// The floor of the start-up: a process that shows an empty window, lets its pending events run
// once, so that the window is painted, and returns, as the start-up benchmark does.

#include "process_memory.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
    QWidget window;
    window.resize(640, 480);
    window.show();
    QCoreApplication::processEvents();
    writePrivateMemory(argc, argv);
    return 0;
}
