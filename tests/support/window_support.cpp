#include "window_support.h"

#include "core/globals.h"
#include "core/settings.h"
#include "reading/main_window.h"

#include <QApplication>

namespace testing {

namespace {

std::unique_ptr<frmMain> start(const std::function<void()>& adjust, bool waitExposed)
{
    app::resetGlobals();
    app::InitGlobals();
    app::LoadSettings();
    if (adjust)
        adjust();
    auto w = std::make_unique<frmMain>();
    if (!w->Form_Load())
        return nullptr;
    w->show();
    if (waitExposed && !QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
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

ReadingWindow::ReadingWindow() = default;

ReadingWindow::~ReadingWindow() = default;

frmMain* ReadingWindow::open(Wait wait, const std::function<void()>& adjust)
{
    m_wait = wait;
    m_adjust = adjust;
    m_window = start(adjust, wait == Wait::Exposed);
    if (!m_window)
        return nullptr;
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
    m_window.reset();
    return open(m_wait, m_adjust);
}

void ReadingWindow::reset()
{
    m_window.reset();
}

}  // namespace testing
