#pragma once
// The program's command line: velathra [--help | --version | BOOK]. Read before any window
// system is reached, so that --help and --version work without a display.

#include <QString>
#include <QStringList>

namespace app {

struct CommandLine {
    bool run = true;    // false: print output and end at once with exitCode
    int exitCode = 0;
    QString output;     // for standard output when exitCode is 0, for standard error otherwise
    QString book;       // the book named, as an absolute path; empty: the search list
};

// The arguments as main() gets them, the program's name first.
QStringList argumentsOf(int argc, char** argv);

// Reads the arguments. Qt's own window-system options (-platform, -display, -style, -session,
// -qwindowgeometry, -qwindowtitle) are let through to the application.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace app
