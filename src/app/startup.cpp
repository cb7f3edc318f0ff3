#include "app/startup.h"

#include "app/end_of_session.h"
#include "app/frmSplash.h"
#include "core/globals.h"
#include "core/settings.h"
#include "platform/accessibility.h"
#include "platform/window_fonts.h"
#include "reading/main_window.h"
#include "velathra_version.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace app {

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
    InitGlobals();
    LoadSettings();

    QPointer<frmSplash> splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QCoreApplication::processEvents();

    auto* main = new frmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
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
    return true;
}

int runProgram(QApplication& application)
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
    if (!startProgram())
        return 1;
    if (endOfSessionPending())
        QTimer::singleShot(0, &application, &requestEndOfSession);
    return application.exec();
}

}  // namespace app
