// The program's real start-up, from the process start to the first page on the screen, on the
// book the search list finds (bench.sh puts it in the working folder). Quits as soon as the
// first event-loop turn after the start-up has run, so that the window has been shown.

#include "app/startup.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <fstream>
#include <string>

// With a file name as argument, writes there the process's private (anonymous) resident memory
// in KiB, which unlike the peak resident size leaves out the shared library and font files.
static void writePrivateMemory(int argc, char** argv)
{
    if (argc < 2)
        return;
    std::ifstream status("/proc/self/status");
    std::ofstream out(argv[1]);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0)
            out << std::stol(line.substr(8)) << "\n";
    }
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // As app::runProgram prepares the application before it starts the program.
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
    if (!app::startProgram())
        return 1;
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int code = application.exec();
    writePrivateMemory(argc, argv);
    return code;
}
