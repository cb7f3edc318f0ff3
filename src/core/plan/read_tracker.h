#pragma once
// When a page counts as read: it has been on the screen, with the reading window active, for
// kReadMs in all (the time the window was not active does not count), and the reader has moved
// on to another page or ended the program. Every section of such a page counts as read.

#include <QStringList>
#include <functional>

namespace core::plan {

class ReadTracker {
public:
    static constexpr qint64 kReadMs = 20000;
    // The clock in milliseconds; by default the monotonic clock of the system.
    explicit ReadTracker(std::function<qint64()> clockMs = {});

    // Another clock from now on (tests).
    void setClock(std::function<qint64()> clockMs) { m_clock = std::move(clockMs); }
    // The window became active or stopped being active.
    void setActive(bool active);
    // A page with the sections of these IDs is shown now. The sections of the page left, when it
    // counts as read; otherwise none.
    QStringList pageShown(const QStringList& ids);
    // The program ends: the sections of the page shown, when it counts as read.
    QStringList finish();
    // How long the page shown has been looked at so far.
    qint64 shownMs() const;

private:
    std::function<qint64()> m_clock;
    QStringList m_page;
    qint64 m_counted = 0;    // active time of the page before m_since
    qint64 m_since = -1;     // when the active time now running began; -1 while not active
    bool m_active = false;
};

}  // namespace core::plan
