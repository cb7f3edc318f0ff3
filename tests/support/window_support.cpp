/*
 * Brings up the reading window inside a test process, and the other windows that open from it. The
 * internal start runs a fixed sequence: program state reset, settings loaded, the test's
 * adjustment, the window's load, show, then the record set; startMainWindow and ReadingWindow both
 * go through it. ReadingWindow keeps the window together with the wait and adjustment it was
 * opened with, so that restart can repeat them. The openOn and openPaged helpers write the book
 * first, because the start reads it from the working folder.
 */
#include "window_support.h"

#include "gui/commands/printing.h"
#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/feast/frmFeast.h"
#include "gui/feast/frmFeastSelect.h"
#include "gui/plan/plan_keeper.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/print_preview_dialog.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmQuery.h"

#include <QApplication>
#include <QHash>

namespace testing {

void resetProgramState()
{
    core::readerSettings().reset();
    commands::PrintCopies = 1;
    frmQuery::QueryTexts = {};
}

namespace {

std::unique_ptr<frmMain> start(const std::function<void()>& adjust, bool waitExposed)
{
    resetProgramState();
    core::LoadSettings();
    // Runs after LoadSettings, which could otherwise overwrite the change, and before the window
    // exists, so that its load sees the new value. Calling an empty function would throw, hence
    // the test.
    if (adjust)
        adjust();
    auto w = std::make_unique<frmMain>();
    if (!w->Form_Load())
        return nullptr;
    w->show();
    if (waitExposed && !QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    // A failure here, as at the two returns above, deletes the window through the unique_ptr
    // without closing it.
    if (!w->openRecordSet())
        return nullptr;
    return w;
}

}  // namespace

std::unique_ptr<frmMain> startMainWindow(const std::function<void()>& adjust)
{
    return start(adjust, false);
}

bool waitActive(QWidget* window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

QWidget* openProgramWindow(frmMain& main, const QString& name)
{
    if (name == QLatin1String("frmMain"))
        return &main;
    if (name == QLatin1String("frmFeastSelect")) {
        main.showFeastWizard();
        auto* wizard = qobject_cast<frmFeast*>(main.openWindow(QStringLiteral("frmFeast")));
        if (!wizard)
            return nullptr;
        auto* select = new frmFeastSelect(wizard);
        select->setAttribute(Qt::WA_DeleteOnClose);
        select->show();
        return select;
    }
    if (name == QLatin1String("PrintPreviewDialog")) {
        // The page's sheet on the reading window's printer, as File, "Print Pre&view..." shows it,
        // but without the loop of its own that the program runs it in.
        const QString text = main.printText().value_or(QString());
        // The lambda holds its own copy of the text, because the preview may paint again after
        // this function has returned.
        auto* preview = new platform::PrintPreviewDialog(&main, main.cdlPrint->printer(),
                                                         QStringLiteral("Print Preview"),
                                                         [text](QPrinter& printer, bool) {
                                                             return commands::paintSheets(printer, {text});
                                                         });
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->show();
        return preview;
    }
    if (name == QLatin1String("frmReadingPlan")) {
        main.planKeeper().showReadingPlan();
        return main.openWindow(name);
    }
    using Show = void (frmMain::*)();
    static const QHash<QString, Show> shows = {
        {QStringLiteral("frmQuery"), &frmMain::showQueryDialog},
        {QStringLiteral("frmHeaders"), &frmMain::showHeadersIndex},
        {QStringLiteral("frmNoteSearch"), &frmMain::showNoteSearch},
        {QStringLiteral("frmGoto"), &frmMain::showGotoPage},
        {QStringLiteral("frmTempWindow"), &frmMain::showTempWindow},
        {QStringLiteral("frmoptions"), &frmMain::showOptions},
        {QStringLiteral("frmAbout"), &frmMain::showAbout},
        {QStringLiteral("frmAddBookMark"), &frmMain::showAddBookmark},
        {QStringLiteral("frmBookMark"), &frmMain::showEditBookmarks},
        {QStringLiteral("frmFeast"), &frmMain::showFeastWizard},
        {QStringLiteral("frmAllNotes"), &frmMain::showAllNotes},
    };
    // The commands in the table return nothing, so the window is fetched afterwards by its name;
    // an unknown name opens nothing.
    const auto show = shows.constFind(name);
    if (show == shows.constEnd())
        return nullptr;
    (main.*show.value())();
    return main.openWindow(name);
}

void closeOtherWindows(const QWidget* main)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible())
            w->close();
    // WA_DeleteOnClose only queues the deletion. This carries it out at once for every object with
    // one pending, so pointers to such windows must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The constructor and destructor are defined here because the unique_ptr needs the complete
// frmMain, which the header only declares.
ReadingWindow::ReadingWindow() = default;

ReadingWindow::~ReadingWindow() = default;

frmMain* ReadingWindow::open(Wait wait, const std::function<void()>& adjust)
{
    m_wait = wait;
    m_adjust = adjust;
    m_window = start(adjust, wait == Wait::Exposed);
    if (!m_window)
        return nullptr;
    // If activation times out the caller gets null while m_window still holds the loaded window; a
    // failed start leaves it empty.
    if (wait == Wait::Active) {
        m_window->activateWindow();
        if (!waitActive(m_window.get()))
            return nullptr;
    }
    return m_window.get();
}

frmMain* ReadingWindow::restart()
{
    if (m_window)
        m_window->close();
    // The old window goes before open runs, or it would still exist while the new one loads. The
    // stored adjustment is applied again over the settings read back.
    m_window.reset();
    return open(m_wait, m_adjust);
}

void ReadingWindow::reset()
{
    m_window.reset();
}

frmMain* ReadingWindowTest::openOn(const QList<FixtureRow>& rows, ReadingWindow::Wait wait)
{
    makeFixtureBook(workBookPath(), rows);
    return m_window.open(wait);
}

frmMain* ReadingWindowTest::openPaged(const QList<FixtureRow>& rows, int sectionsPerPage)
{
    makeFixtureBook(workBookPath(), rows);
    // The count is captured by value because the function is kept in m_adjust and runs again on a
    // restart.
    return m_window.open(ReadingWindow::Wait::Nothing, [sectionsPerPage] {
        core::readerSettings().editDisplay(
            [sectionsPerPage](core::DisplaySettings& d) { d.ParagraphsPerPage = qint16(sectionsPerPage); });
    });
}

void ReadingWindowTest::goToId(int id)
{
    m_window->records().FindFirst(QStringLiteral("ID = %1").arg(id));
    // An ID that is not found fails the test here, but QCOMPARE leaves only this helper, so the
    // calling test goes on.
    QCOMPARE(topId(), id);
}

int ReadingWindowTest::topId() const
{
    return m_window->records().field(QStringLiteral("ID")).toInt();
}

void ReadingWindowTest::init()
{
    m_ui = std::make_unique<ScriptedServices>();
    frmMain::setEndProgramHook([] {});
    TestEnvironment::instance().clearSettings();
}

void ReadingWindowTest::cleanup()
{
    // The window is destroyed while the scripted services still exist, in case its destruction
    // calls on them.
    m_window.reset();
    m_ui.reset();
}

}  // namespace testing
