// The program started as it starts (splash, main window, first page), on the display and the
// accessibility bus of its environment, taking commands on stdin so that a screen-reader check
// can open each window in turn:
//
//   open <window>   shows the window (frmMain, frmQuery ... frmFeastSelect, frmAllNotes, or the
//                   print preview, PrintPreviewDialog) and answers "ok <its title>" once it is on
//                   the screen, or "err <window>"
//   close           closes every window but the main window; answers "ok"
//   quit            ends the program
//
// Message boxes are answered by the scripted services, so nothing ever waits for a person.

#include "gui/app/startup.h"
#include "core/reader_settings.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/text_box.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "window_support.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void answer(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QWidget* openWindow(frmMain* main, const QString& name)
{
    if (name == QLatin1String("frmBookMark")) {
        // Every row in use, so that every description box is on the screen.
        core::BookmarkSlots marks = core::readerSettings().bookmarkSlots();
        for (int s = 0; s < 9; ++s)
            marks[size_t(s)] = {QStringLiteral("Mark %1").arg(s + 1), QString::number(s + 1), QStringLiteral("1"),
                                QString::number(s + 1)};
        core::readerSettings().setBookmarkSlots(marks);
    }
    if (name == QLatin1String("frmAllNotes")) {
        // A note typed on the first page, so that the list has an entry to be heard.
        main->txtNote->setText(QStringLiteral("A note of the reader"));
    }
    return testing::openProgramWindow(*main, name);
}

}  // namespace

int main(int argc, char** argv)
{
    platform::registerOnAccessibilityBus();
    QApplication application(argc, argv);
    // As the program sets itself up before its start.
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    platform::useProgramStyle(application);
    platform::announceWindowsAsFrames();
    testing::ScriptedServices ui;
    frmMain::setEndProgramHook([] { QCoreApplication::exit(0); });
    if (!app::startProgram())
        return 1;
    frmMain* main = frmMain::instance();

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::exit(0);
            return;
        }
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == QLatin1String("open") && words.size() == 2) {
            QWidget* w = openWindow(main, words[1]);
            if (w && QTest::qWaitForWindowExposed(w))
                answer(QStringLiteral("ok ") + w->windowTitle());
            else
                answer(QStringLiteral("err ") + words[1]);
        } else if (command == QLatin1String("close")) {
            testing::closeOtherWindows(main);
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else {
            answer(QStringLiteral("err ") + QString::fromStdString(line));
        }
    });
    answer(QStringLiteral("ready"));
    return application.exec();
}
