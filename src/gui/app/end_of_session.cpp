#include "gui/app/end_of_session.h"

#include "core/platform/file_size_signal.h"
#include "core/platform/termination.h"
#include "gui/reading/main_window.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace app {

namespace {
bool g_pending = false;
bool g_closing = false;
}  // namespace

void requestEndOfSession()
{
    frmMain* main = frmMain::instance();
    // Before the book is open there is nothing to write and no settings to keep yet.
    if (!main || !main->hasRecords() || !main->isVisible()) {
        g_pending = true;
        return;
    }
    g_pending = false;
    // Exit may already be under way (it lets window events run, and shows a box when a note or
    // the settings cannot be saved); it is not begun a second time.
    if (g_closing)
        return;
    g_closing = true;
    main->close();
    g_closing = false;
}

bool endOfSessionPending()
{
    return g_pending;
}

void installEndOfSession()
{
    // A file-size limit fails a write (told like a full disk) instead of ending the program.
    platform::ignoreFileSizeSignal();
    platform::installTerminationSignals(&requestEndOfSession);
    static bool connected = false;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (connected || !application)
        return;
    connected = true;
    QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                     [](QSessionManager&) { requestEndOfSession(); });
}

}  // namespace app
