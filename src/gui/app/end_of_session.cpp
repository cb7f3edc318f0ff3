#include "gui/app/end_of_session.h"

#include "core/notice.h"
#include "core/platform/end_report.h"
#include "core/platform/file_size_signal.h"
#include "core/platform/settings_store.h"
#include "core/platform/termination.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/platform/services.h"
#include "gui/plan/plan_keeper.h"
#include "gui/reading/main_window.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSessionManager>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace app {

namespace {

bool g_pending = false;
bool g_limited = false;

// Properties of the main window: the end asked from outside has begun for it, and has ended the
// program.
constexpr char kEnding[] = "endingUnattended";
constexpr char kEnded[] = "endedUnattended";

constexpr std::chrono::milliseconds kEndLimit{1000};

// The services while nobody watches: a message goes to stderr and to the next start's notice, a
// question is answered No, and every dialog is cancelled.
class Unattended : public platform::Services {
public:
    platform::Answer message(QWidget*, const QString& text, const QString&, platform::Icon,
                             platform::Buttons buttons) override
    {
        core::platform::reportAtEnd(text);
        return buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Ok;
    }
    std::optional<QString> saveFileName(QWidget*, const platform::SaveDialogSettings&) override { return {}; }
    std::optional<QString> openFileName(QWidget*, const platform::SaveDialogSettings&) override { return {}; }
    bool printDialog(QWidget*, QPrinter&) override { return false; }
    bool printPreview(QWidget*, QPrinter&, const QString&, const SheetPainter&) override { return false; }
    std::optional<platform::FontChoice> fontDialog(QWidget*, const platform::FontChoice&) override { return {}; }
    std::optional<qint32> colorDialog(QWidget*, qint32) override { return {}; }
    void beep() override {}
    QDate today() override { return QDate::currentDate(); }
};

// Set once the settings and the note have been written (or their failures kept).
std::atomic<bool> g_written{false};

void startDeadline()
{
    if (!g_limited)
        return;
    std::thread([] {
        std::this_thread::sleep_for(kEndLimit);
        if (g_written) {
            // Only the way out was slow: what had to be kept is kept.
            std::_Exit(0);
        }
        static const char said[] =
            "Velathra: the end asked by the system took more than a second; the note being typed may not be saved.\n";
        std::fwrite(said, 1, sizeof said - 1, stderr);
        std::_Exit(1);
    }).detach();
}

void endUnattended(frmMain& main)
{
    static Unattended unattended;
    // Whatever asks the reader from now on (a failed write, a box of Exit already up) is answered
    // here; a box that is open returns when the event loops end.
    platform::Services& before = platform::services();
    platform::setServices(&unattended);
    const auto restore = qScopeGuard([&before] { platform::setServices(&before); });
    startDeadline();
    // A book refused by the check of the whole file gets nothing written, not even the settings.
    const bool checked = main.session().ensureBookChecked();
    if (checked) {
        QString error;
        if (!core::SaveSettings(&error)) {
            core::platform::reportAtEnd(settingsNotSavedText(error));
        } else if (QString placeError; !main.planKeeper().keepPlace(&placeError)) {
            // The place goes into the same file, after the settings.
            core::platform::reportAtEnd(placeNotKeptText(placeError));
        }
        main.session().notes().writeAtEnd();
    }
    g_written = true;
    // Last, being the least of it: the page shown may count as read.
    if (checked)
        main.planKeeper().finishReading();
    // The window closes without writing again; if Exit is under way (its close is running, a box
    // of it up), the program ends all the same.
    main.close();
    if (!main.property(kEnded).toBool()) {
        main.hide();
        finishEndOfSession(main);
    }
}

}  // namespace

QString settingsNotSavedText(const QString& error)
{
    return QStringLiteral("Your settings could not be saved: ") +
           core::platform::SettingsStore::filePath(core::kSettingsApplication) + core::kCrLf + core::kCrLf + error + core::kCrLf + core::kCrLf +
           QStringLiteral("The settings file is left as it was; the settings and bookmarks changed since the "
                          "program started are not kept.");
}

QString placeNotKeptText(const QString& error)
{
    return QStringLiteral("Your place in the book could not be kept: ") +
           core::platform::SettingsStore::filePath(core::kSettingsApplication) + core::kCrLf + core::kCrLf + error;
}

void requestEndOfSession()
{
    frmMain* main = frmMain::instance();
    // Before the book is open there is nothing to write and no settings to keep yet.
    if (!main || !main->hasRecords() || !main->isVisible()) {
        g_pending = true;
        return;
    }
    g_pending = false;
    if (endingUnattended(*main))
        return;
    main->setProperty(kEnding, true);
    endUnattended(*main);
}

bool endOfSessionPending()
{
    return g_pending;
}

bool endingUnattended(const QWidget& window)
{
    return window.property(kEnding).toBool();
}

void finishEndOfSession(QWidget& window)
{
    window.setProperty(kEnded, true);
    frmMain::endProgram();
}

void limitEndOfSession()
{
    g_limited = true;
}

void tellLastEnd(QWidget* window)
{
    const core::platform::EndReport report = core::platform::takeEndReport();
    if (report.text.isEmpty())
        return;
    platform::showMessage(window,
                          QStringLiteral("When the program was last ended by the system, this went wrong:") + core::kCrLf +
                              core::kCrLf + report.text + core::kCrLf + core::kCrLf + QStringLiteral("This is kept in ") +
                              report.keptIn + QStringLiteral("."),
                          core::kBookTitle, platform::Icon::Exclamation);
}

void installEndOfSession()
{
    g_pending = false;
    // A file-size limit fails a write (told like a full disk) instead of ending the program.
    core::platform::ignoreFileSizeSignal();
    core::platform::installTerminationSignals(&requestEndOfSession);
    static bool connected = false;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (connected || !application)
        return;
    connected = true;
    QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                     [](QSessionManager&) { requestEndOfSession(); });
}

}  // namespace app
