/*
 * Turns the argument list into a CommandLine: go on, perhaps with a book, or end with a text and
 * an exit code. Nothing is printed or ended here; that is left to the caller. Parse errors come
 * first, then help, version and the book, so help wins over version, and both over a surplus of
 * books.
 */
#include "gui/app/command_line.h"

#include "velathra_version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

// The options Qt's application object takes from the command line itself, each with a value.
constexpr const char* kWindowSystemOptions[] = {"platform", "display", "style", "session", "qwindowgeometry",
                                                "qwindowtitle"};

}  // namespace

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velathra study tool: reads the book Velathra a page of sections at a time,\n"
                       "finds and queries its text, and keeps a note on every section.\n"
                       "Without a book named, korvin.mdb is looked for in the places that the\n"
                       "manual page velathra(1) lists."));
    // "-help" reads as "--help", as Qt's own options are written with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    // Declared so that parse() accepts them and takes the next argument as their value;
    // undeclared, "-platform offscreen" would be an error. Their values are not read here.
    for (const char* name : kWindowSystemOptions) {
        QCommandLineOption passed(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        passed.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(passed);
    }
    parser.addPositionalArgument(QStringLiteral("book"),
                                 QStringLiteral("A book to open instead of the one the search list finds: a book "
                                                "of this program, or one in the Access format of earlier versions, "
                                                "which is converted once into your own data folder."),
                                 QStringLiteral("[book]"));

    const QString program = arguments.isEmpty() ? QStringLiteral("velathra")
                                                : QFileInfo(arguments.first()).fileName();
    // Qt's help text holds this placeholder while no application object exists to give the
    // program's name.
    const QString usage = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
    CommandLine line;
    auto end = [&](int code, const QString& text) {
        line.run = false;
        line.exitCode = code;
        line.output = text;
        return line;
    };
    // parse() only reports an error, where process() would print and exit by itself, needing an
    // application object.
    if (!parser.parse(arguments))
        return end(2, parser.errorText() + QStringLiteral("\n\n") + usage);
    if (parser.isSet(help))
        return end(0, usage);
    if (parser.isSet(version))
        return end(0, QStringLiteral("Velathra %1\n").arg(QLatin1String(velathra::kVersion)));
    const QStringList books = parser.positionalArguments();
    if (books.size() > 1)
        return end(2, QStringLiteral("Only one book can be opened at a time.\n\n") + usage);
    // Relative names count from the current folder, and ".." is resolved: "../a.mdb" given in
    // /home/x becomes /home/a.mdb. Whether the book exists is not checked here.
    if (!books.isEmpty())
        line.book = QDir::cleanPath(QFileInfo(books.first()).absoluteFilePath());
    return line;
}

}  // namespace app
