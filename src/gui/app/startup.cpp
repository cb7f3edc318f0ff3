#include "gui/app/startup.h"

#include "gui/app/desktop_identity.h"
#include "gui/app/end_of_session.h"
#include "gui/app/frmSplash.h"
#include "core/book_location.h"
#include "core/settings.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/main_window.h"
#include "core/reading/reading_session.h"
#include "velathra_version.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace app {

namespace {

// The book the reader chose to open next, while the window of the last one closes.
QString g_nextBook;

// What is left of a session whose reading window has closed: the window itself, deleted once
// closed, and the tool windows it had open, which end with it as they do when the program ends.
void endSessionWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

}  // namespace

void openAnotherBook(QWidget* mainWindow, const QString& path)
{
    g_nextBook = path;
    mainWindow->close();
}

void CenterForm(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    const double left = (area.width() - outer.width()) / 2.0;
    const double top = (area.height() - outer.height()) / 2.0;
    window->move(area.left() + int(left), area.top() + int(top));
}

bool startProgram()
{
    core::LoadSettings();

    QPointer<frmSplash> splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QCoreApplication::processEvents();

    auto* main = new frmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    // A book in the Access format is converted during the load: the splash says so and offers
    // Cancel, and the windows keep answering meanwhile.
    main->session().setConversionWatch(splash->conversionWatch());
    const bool loaded = main->Form_Load();
    // Closed and destroyed at once rather than when the event loop comes round to it: a window
    // that is only hidden stays in the accessibility tree as a second window of the program.
    if (splash) {
        splash->close();
        delete splash;
    }
    if (!loaded) {
        delete main;
        return false;
    }
    main->show();
    if (!main->openRecordSet()) {
        main->hide();
        delete main;
        return false;
    }
    tellLastEnd(main);
    return true;
}

int runProgram(QApplication& application, const QString& book)
{
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setApplicationVersion(QLatin1String(velathra::kVersion));
    // The desktop finds the program's entry and icon by this name.
    QGuiApplication::setDesktopFileName(QLatin1String(velathra::kApplicationId));
    application.setQuitOnLastWindowClosed(false);
    // The windows carry the design's font themselves; the style is fixed here.
    platform::useProgramStyle(application);
    platform::announceWindowsAsFrames();
    // First of all, so that a logout or shutdown during the start-up ends the program as Exit
    // does once the window is up, not at once.
    installEndOfSession();
    limitEndOfSession();
    // Qt's own dialogs and menus in the desktop's language; the program's texts are its own.
    loadQtTranslations(application, QLocale());
    core::setGivenBook(book);
    for (;;) {
        g_nextBook.clear();
        if (!startProgram())
            return 1;
        if (endOfSessionPending())
            QTimer::singleShot(0, &application, &requestEndOfSession);
        const int code = application.exec();
        if (g_nextBook.isEmpty() || endOfSessionPending())
            return code;
        endSessionWindows();
        core::setGivenBook(g_nextBook);
    }
}

}  // namespace app
