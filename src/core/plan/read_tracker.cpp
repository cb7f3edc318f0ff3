/*
 * Adds up a page's time in the active window, as a finished sum plus a stretch still running, and
 * hands out its section IDs once the total reaches kReadMs.
 */
#include "core/plan/read_tracker.h"

#include <QElapsedTimer>

namespace core::plan {

ReadTracker::ReadTracker(std::function<qint64()> clockMs) : m_clock(std::move(clockMs))
{
    if (!m_clock) {
        m_clock = [] {
            static QElapsedTimer timer;
            if (!timer.isValid())
                timer.start();
            return timer.elapsed();
        };
    }
}

qint64 ReadTracker::shownMs() const
{
    return m_counted + (m_since >= 0 ? m_clock() - m_since : 0);
}

void ReadTracker::setActive(bool active)
{
    if (active == m_active)
        return;
    if (m_since >= 0)
        m_counted += m_clock() - m_since;
    m_active = active;
    m_since = active ? m_clock() : -1;
}

QStringList ReadTracker::pageShown(const QStringList& ids)
{
    // Showing the same page again lets its time run on.
    if (ids == m_page)
        return {};
    QStringList read = finish();
    m_page = ids;
    return read;
}

QStringList ReadTracker::finish()
{
    // Stretches of 12 and 8 seconds, with a pause between them, make 20000 ms and count.
    const QStringList read = shownMs() >= kReadMs ? m_page : QStringList();
    m_counted = 0;
    m_since = m_active ? m_clock() : -1;
    return read;
}

}  // namespace core::plan
