#include "gui/app/command_line.h"
#include "gui/app/startup.h"
#include "gui/platform/accessibility.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The command line is read before the window system is reached: --help and --version need no
    // display.
    const app::CommandLine line = app::parseCommandLine(app::argumentsOf(argc, argv));
    if (!line.run) {
        std::fputs(line.output.toLocal8Bit().constData(), line.exitCode == 0 ? stdout : stderr);
        return line.exitCode;
    }

    platform::registerOnAccessibilityBus();
    QApplication application(argc, argv);
    return app::runProgram(application, line.book);
}
