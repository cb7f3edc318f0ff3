#pragma once
// What the tests of the windows share besides the core's test support: the reading window
// started as the program starts it, kept for one test case, and closed and started again as the
// reader does; the other windows opened and closed as the reader does; the test class of the
// tests that drive the reading window.

#include "scripted_services.h"
#include "test_support.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class frmMain;

namespace testing {

// Puts the program-wide state of a run back to its start: the reader's settings, the copies the
// print dialogs start with, and the texts the query dialog keeps.
void resetProgramState();

// The reading window started as the program starts it: the program's state put back (resetProgramState),
// LoadSettings, then adjust (to change a setting before the window loads), the
// window's load, shown, and its record set opened on the book in the working folder. Null when
// a step fails. Tests set frmMain::setEndProgramHook so that closing it does not end the run.
std::unique_ptr<frmMain> startMainWindow(const std::function<void()>& adjust = {});

// True once the window is the active window, false when that does not happen in time.
bool waitActive(QWidget* window);

// Opens a window of the program by its form name as the reader opens it from the reading window
// (its menu command or button) and returns it: "frmMain" is the reading window itself; the Feast
// writings dialog, "frmFeastSelect", is shown over the wizard as step 4 shows it, and the print
// preview of the page, "PrintPreviewDialog", as File shows it, both without a loop of their own
// and destroyed when they close. Null for a name it does not know, or a window that did not open.
QWidget* openProgramWindow(frmMain& main, const QString& name);

// Closes every window of the run but main, and deletes those that are deleted once closed.
void closeOtherWindows(const QWidget* main);

// The reading window of one test case.
class ReadingWindow {
public:
    // What open waits for besides the window's load: the window on the screen before its record
    // set opens, or the window active once the first page is shown.
    enum class Wait { Nothing, Exposed, Active };

    ReadingWindow();
    ~ReadingWindow();
    ReadingWindow(const ReadingWindow&) = delete;
    ReadingWindow& operator=(const ReadingWindow&) = delete;

    // Opens the window as startMainWindow does; null when a step fails.
    frmMain* open(Wait wait = Wait::Nothing, const std::function<void()>& adjust = {});
    // Closes the window as the reader does (the note and the settings are written) and opens it
    // again as it was opened.
    frmMain* restart();
    // Deletes the window without closing it.
    void reset();

    frmMain* get() const { return m_window.get(); }
    frmMain* operator->() const { return m_window.get(); }
    explicit operator bool() const { return m_window != nullptr; }

private:
    std::unique_ptr<frmMain> m_window;
    Wait m_wait = Wait::Nothing;
    std::function<void()> m_adjust;
};

// The test class of tests that drive the reading window: every test case starts with the
// scripted services in force, no settings file, and a reading window (not open yet) whose closing
// does not end the run; it ends with the window gone, then the services. A test class with an
// init() or cleanup() of its own calls these.
class ReadingWindowTest : public QObject {
    Q_OBJECT

protected:
    // The book in the working folder made of the rows, and the reading window opened on it,
    // active unless told to wait for nothing more than its load. Null when a step fails.
    frmMain* openOn(const QList<FixtureRow>& rows, ReadingWindow::Wait wait = ReadingWindow::Wait::Active);
    // As openOn, the window waited for no longer than its load, and with this many sections a page.
    frmMain* openPaged(const QList<FixtureRow>& rows, int sectionsPerPage = 4);
    // The ID of the section at the top of the page.
    int topId() const;
    // Makes the section of this ID current through the record set, as a search for it does.
    void goToId(int id);

    std::unique_ptr<ScriptedServices> m_ui;
    ReadingWindow m_window;

protected slots:
    void init();
    void cleanup();
};

}  // namespace testing
