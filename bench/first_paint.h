#pragma once
// For the start-up processes that bench.sh times from their exec: each waits until the first
// thing a reader would look at has been painted (the first page of the book, the floor's page of
// text, the empty window), and writes when that was and how much memory the process had then;
// then, with a key sent at that moment, when the window answered it (ready to use).

#include "display_sync.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELATHRA_BENCH_DUMP(what) CALLGRIND_DUMP_STATS_AT(what)
#else
#define VELATHRA_BENCH_DUMP(what)
#endif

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
    // has drawn it; false when it did not happen within a minute (under valgrind a start is
    // slow). Then takes the time. Under callgrind the instructions up to here are its first dump.
    bool wait()
    {
        bool late = false;
        QTimer::singleShot(60000, this, [&late] { late = true; });
        while (!m_painted && !late)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        syncWithDisplay();
        m_at = std::chrono::system_clock::now();
        VELATHRA_BENCH_DUMP("first paint");
        m_ready = m_at;
        readMemory();
        return m_painted;
    }

    // Sends a key (Shift, which no control acts on) to the control with the focus, or to the
    // window, as the display would deliver it, and runs the events until it has been handled:
    // whatever the window does right after its first paint comes first. False when it was not
    // handled within a minute. Then takes the time; under callgrind, the second dump.
    bool answerKey(QWidget* window)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        if (!target)
            return false;
        m_keyTarget = target;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
        bool late = false;
        QTimer::singleShot(60000, this, [&late] { late = true; });
        while (!m_answered && !late)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_ready = std::chrono::system_clock::now();
        VELATHRA_BENCH_DUMP("key answered");
        return m_answered;
    }

    // With a file name as first argument, writes there: the moment of the paint in microseconds
    // since the epoch (the clock that bench.sh reads before it starts the process), the process's
    // private (anonymous) resident memory in KiB at the paint, which unlike the peak resident
    // size leaves out the shared library and font files, the moment the key was answered (that of
    // the paint when none was sent) and the peak resident memory up to the paint in KiB. With a
    // second file name, writes there the files the process has mapped (its libraries, the fonts
    // and font caches it opened), which bench.sh evicts from the page cache for a cold start.
    void record(int argc, char** argv) const
    {
        if (argc < 2)
            return;
        const auto us = [](std::chrono::system_clock::time_point t) {
            return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
        };
        std::ofstream(argv[1]) << us(m_at) << " " << m_privateKiB << " " << us(m_ready) << " " << m_peakKiB << "\n";
        if (argc < 3)
            return;
        std::ifstream maps("/proc/self/maps");
        std::ofstream files(argv[2]);
        for (std::string line; std::getline(maps, line);) {
            const auto slash = line.find('/');
            if (slash != std::string::npos)
                files << line.substr(slash) << "\n";
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_match(static_cast<QWidget*>(watched)))
            m_painted = true;
        // The key has reached the control; answerKey's loop goes on once it has been handled.
        if (event->type() == QEvent::KeyPress && watched == m_keyTarget
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift)
            m_answered = true;
        return false;
    }

private:
    void readMemory()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("RssAnon:", 0) == 0)
                m_privateKiB = std::stol(line.substr(8));
            else if (line.rfind("VmHWM:", 0) == 0)
                m_peakKiB = std::stol(line.substr(6));
        }
    }

    Match m_match;
    bool m_painted = false;
    bool m_answered = false;
    QObject* m_keyTarget = nullptr;
    long m_privateKiB = 0;
    long m_peakKiB = 0;
    std::chrono::system_clock::time_point m_at;
    std::chrono::system_clock::time_point m_ready;
};

}  // namespace bench
