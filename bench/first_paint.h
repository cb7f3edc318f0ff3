#pragma once
// For the start-up processes that bench.sh times from their exec: each waits until the first
// thing a reader would look at has been painted (the first page of the book, the floor's page of
// text, the empty window), and writes when that was and how much private memory the process had
// then.

#include "display_sync.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

// Watches the paint events of the whole application for one that match() accepts.
class FirstPaint : public QObject {
public:
    using Match = std::function<bool(const QWidget*)>;
    explicit FirstPaint(Match match) : m_match(std::move(match))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Runs the events, as the event loop would, until the paint has happened and the display
    // has drawn it; false when it did not happen within ten seconds. Then takes the time.
    bool wait()
    {
        bool late = false;
        QTimer::singleShot(10000, this, [&late] { late = true; });
        while (!m_painted && !late)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        syncWithDisplay();
        m_at = std::chrono::system_clock::now();
        return m_painted;
    }

    // With a file name as first argument, writes there: the moment of the paint in microseconds
    // since the epoch (the clock that bench.sh reads before it starts the process), and the
    // process's private (anonymous) resident memory in KiB, which unlike the peak resident size
    // leaves out the shared library and font files.
    void record(int argc, char** argv) const
    {
        if (argc < 2)
            return;
        long privateKiB = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("RssAnon:", 0) == 0)
                privateKiB = std::stol(line.substr(8));
        }
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(m_at.time_since_epoch()).count();
        std::ofstream(argv[1]) << us << " " << privateKiB << "\n";
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_match(static_cast<QWidget*>(watched)))
            m_painted = true;
        return false;
    }

private:
    Match m_match;
    bool m_painted = false;
    std::chrono::system_clock::time_point m_at;
};

}  // namespace bench
