// The program's real start-up, from the process start to the first page on the screen, on the
// book the search list finds (bench.sh puts it in the working folder). Once the first page is
// composed, the pending window events run once, so that the window is painted, and the process
// ends. The reader's closing of the window (notes, settings) is not part of the start-up and is
// left out, as the empty window's process leaves it out.

#include "app/startup.h"
#include "bench_support.h"
#include "process_memory.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // A notice at start-up (a book converted from the Access format) is answered at once.
    bench::QuietServices quiet;
    // As app::runProgram prepares the application before it starts the program.
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
    if (!app::startProgram())
        return 1;
    QCoreApplication::processEvents();
    writePrivateMemory(argc, argv);
    // Returns without closing the windows: their close would save the settings.
    return 0;
}
