#include "app/startup.h"

#include "app/end_of_session.h"
#include "app/frmSplash.h"
#include "core/globals.h"
#include "core/settings.h"
#include "reading/main_window.h"

#include <QApplication>
#include <QFont>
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
    if (splash)
        splash->close();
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
    application.setQuitOnLastWindowClosed(false);
    // The window designs are measured for a small sans-serif dialog font.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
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
