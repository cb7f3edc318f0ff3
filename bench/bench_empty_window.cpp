// The floor of the start-up: a process that shows an empty window, lets its events run once and
// quits.

#include <QApplication>
#include <QFont>
#include <QTimer>
#include <QWidget>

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
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
    QWidget window;
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int code = application.exec();
    writePrivateMemory(argc, argv);
    return code;
}
