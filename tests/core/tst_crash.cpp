// The program killed at random moments while notes are typed and pages move: after every kill
// the book file is intact and holds every note whose write had returned, byte for byte. Killed
// while the reader types steadily, never pausing, it loses at most the last two seconds of typing.
//
// The killed program is crash_driver (the real reading window, offscreen), which logs each note
// before typing it ("P") and again once its write has returned ("D"), durably, so the log tells
// what the file must hold whenever the kill came; in steady mode it logs every key with the time
// it was typed ("K").

#include "crash/driver_client.h"
#include "test_support.h"

#include "core/reading/note_binding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <random>

using namespace testing;
using core::NoteBinding;

namespace {

constexpr int kRuns = 100;
constexpr unsigned kSeed = 20240611;
// The note timer of the killed program is shortened so that timed writes happen within a run.
constexpr int kWriteDelayMs = 20;

// Steady typing: copies killed side by side, each on a book of its own, and rounds of them.
constexpr int kSteadyCopies = 4;
constexpr int kSteadyRounds = 3;
// What a kill may take besides the last two seconds of typing: the longest wait's timer fires
// once the key being handled is done (a few milliseconds), and the write it starts is one
// transaction flushed to the disk (tens of milliseconds); the rest is room for a loaded machine.
constexpr qint64 kSteadyMarginMs = 500;

QString shown(const std::optional<QByteArray>& note)
{
    return note ? QString::fromUtf8(note->left(60)) : QStringLiteral("(null)");
}

}  // namespace

class TestCrash : public QObject {
    Q_OBJECT

private slots:
    void killedAtRandomMomentsLosesNoNote()
    {
        const QString work = TestEnvironment::instance().workDir();
        const QString book = work + QStringLiteral("/korvin.mdb");
        const QString logPath = work + QStringLiteral("/notes.log");
        QFile::remove(logPath);
        copySampleBook(book);
        const QMap<int, std::optional<QByteArray>> pristine = storedNotes(book);
        QVERIFY(pristine.size() > 100);

        std::mt19937 rng(kSeed);
        NoteLog log(logPath);
        int killedWhileWriting = 0;
        int killedStarting = 0;
        int killedInTransaction = 0;
        QElapsedTimer clock;
        clock.start();

        for (int run = 0; run < kRuns; ++run) {
            QProcess program;
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.setWorkingDirectory(work);
            program.start(crashDriverPath(), {QStringLiteral("crash"), logPath, QString::number(kSeed + run),
                                              QString::number(kWriteDelayMs)});
            QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

            // One run in ten is killed while it starts; the others while they type and move.
            const bool duringStart = rng() % 10 == 0;
            const int delayMs = duringStart ? int(rng() % 120) : int(20 + rng() % 280);
            if (duringStart) {
                QThread::msleep(delayMs);
            } else {
                QElapsedTimer wait;
                wait.start();
                while (!program.canReadLine() && wait.elapsed() < 20000)
                    program.waitForReadyRead(100);
                QCOMPARE(program.readLine().trimmed(), QByteArray("ready"));
                QThread::msleep(delayMs);
            }
            QVERIFY2(program.state() == QProcess::Running,
                     qPrintable(QStringLiteral("run %1 ended by itself with status %2")
                                    .arg(run)
                                    .arg(program.exitCode())));
            program.kill();
            QVERIFY(program.waitForFinished(10000));
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);
            if (duringStart)
                ++killedStarting;
            // A journal left behind: the kill came inside a transaction.
            if (QFile::exists(book + QStringLiteral("-journal")))
                ++killedInTransaction;

            QString why;
            QVERIFY2(log.update(&why), qPrintable(why));
            if (log.endsTyping)
                ++killedWhileWriting;

            const QString integrity = integrityCheck(book);
            QVERIFY2(integrity == QLatin1String("ok"),
                     qPrintable(QStringLiteral("after kill %1: %2").arg(run + 1).arg(integrity)));

            const QMap<int, std::optional<QByteArray>> stored = storedNotes(book);
            QCOMPARE(stored.size(), pristine.size());
            for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                const int id = it.key();
                if (!log.sections.contains(id)) {
                    QVERIFY2(it.value() == pristine.value(id),
                             qPrintable(QStringLiteral("section %1 changed though no note was typed for it").arg(id)));
                    continue;
                }
                NoteLog::Section& e = log.sections[id];
                // The note being written when the kill came is there whole or not at all; once
                // there it is as durable as a confirmed one.
                if (e.typing && it.value() == e.typing) {
                    e.written = e.typing;
                    e.typing.reset();
                    continue;
                }
                const std::optional<QByteArray> before = e.written ? e.written : pristine.value(id);
                QVERIFY2(it.value() == before,
                         qPrintable(QStringLiteral("after kill %1, section %2 holds \"%3\", not \"%4\"")
                                        .arg(run + 1)
                                        .arg(id)
                                        .arg(shown(it.value()), shown(before))));
            }
        }

        // The last of them still opens as a book.
        DriverProcess reader;
        QCOMPARE(reader.start(work), QByteArray("ok ready"));
        const auto end = reader.quit();
        QVERIFY(end && end->isEmpty());

        // A test that killed nothing in the middle of a write would prove little.
        QVERIFY2(log.confirmed > 50, qPrintable(QString::number(log.confirmed)));
        QVERIFY2(killedWhileWriting >= 10, qPrintable(QString::number(killedWhileWriting)));
        qInfo("%d kills survived (%d while starting, %d with a typed note not yet confirmed, %d inside a "
              "transaction of the file), %d note writes confirmed, 0 notes lost, %lld ms",
              kRuns, killedStarting, killedWhileWriting, killedInTransaction, log.confirmed,
              qlonglong(clock.elapsed()));
    }

    // A key every 60 ms and never a pause, killed 2.5 to 8 seconds in: every note whose write had
    // returned is in the file, and so is every key typed more than two seconds (and the margin)
    // before the kill.
    void steadyTypingLosesAtMostTwoSeconds()
    {
        const QString work = TestEnvironment::instance().workDir();
        QString folders[kSteadyCopies];
        std::optional<NoteLog> logs[kSteadyCopies];
        for (int c = 0; c < kSteadyCopies; ++c) {
            folders[c] = work + QStringLiteral("/steady-%1").arg(c);
            QVERIFY(QDir().mkpath(folders[c]));
            copySampleBook(folders[c] + QStringLiteral("/korvin.mdb"));
            QFile::remove(folders[c] + QStringLiteral("/keys.log"));
            logs[c].emplace(folders[c] + QStringLiteral("/keys.log"));
        }
        const QMap<int, std::optional<QByteArray>> pristine = storedNotes(folders[0] + QStringLiteral("/korvin.mdb"));
        std::mt19937 rng(kSeed + 1);
        int kills = 0;
        int keys = 0;
        int keysOldEnough = 0;
        qint64 mostLost = 0;

        for (int round = 0; round < kSteadyRounds; ++round) {
            QProcess programs[kSteadyCopies];
            for (int c = 0; c < kSteadyCopies; ++c) {
                programs[c].setProcessChannelMode(QProcess::ForwardedErrorChannel);
                programs[c].setWorkingDirectory(folders[c]);
                programs[c].start(crashDriverPath(), {QStringLiteral("steady"), folders[c] + QStringLiteral("/keys.log"),
                                                      QString::number(kSeed + 100 * round + c)});
                QVERIFY2(programs[c].waitForStarted(10000), qPrintable(programs[c].errorString()));
            }
            for (QProcess& program : programs) {
                QElapsedTimer wait;
                wait.start();
                while (!program.canReadLine() && wait.elapsed() < 20000)
                    program.waitForReadyRead(100);
                QCOMPARE(program.readLine().trimmed(), QByteArray("ready"));
            }
            const qint64 ready = monotonicMs();
            QList<std::pair<qint64, int>> schedule;  // when, which copy
            for (int c = 0; c < kSteadyCopies; ++c)
                schedule.append({ready + 2500 + qint64(rng() % 5500), c});
            std::sort(schedule.begin(), schedule.end());
            qint64 killedAt[kSteadyCopies] = {};
            for (const auto& [when, c] : schedule) {
                const qint64 now = monotonicMs();
                if (when > now)
                    QThread::msleep(unsigned(when - now));
                QVERIFY2(programs[c].state() == QProcess::Running,
                         qPrintable(QStringLiteral("copy %1 ended by itself with status %2").arg(c).arg(programs[c].exitCode())));
                killedAt[c] = monotonicMs();
                programs[c].kill();
            }
            for (int c = 0; c < kSteadyCopies; ++c) {
                QVERIFY(programs[c].waitForFinished(10000));
                QCOMPARE(programs[c].exitStatus(), QProcess::CrashExit);
                ++kills;
                NoteLog& log = *logs[c];
                QString why;
                QVERIFY2(log.update(&why), qPrintable(why));
                const QString book = folders[c] + QStringLiteral("/korvin.mdb");
                QCOMPARE(integrityCheck(book), QStringLiteral("ok"));
                const QMap<int, std::optional<QByteArray>> stored = storedNotes(book);
                QCOMPARE(stored.size(), pristine.size());
                const qint64 oldEnough = killedAt[c] - NoteBinding::kWriteDelayMs - kSteadyMarginMs;
                for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                    const int id = it.key();
                    if (!log.sections.contains(id)) {
                        QVERIFY2(it.value() == pristine.value(id),
                                 qPrintable(QStringLiteral("section %1 changed though nothing was typed there").arg(id)));
                        continue;
                    }
                    NoteLog::Section& s = log.sections[id];
                    const std::optional<QByteArray> before = s.written ? s.written : pristine.value(id);
                    // The key whose text the file holds; -1 for the note as it was before them.
                    qsizetype held = -1;
                    if (it.value() != before) {
                        for (qsizetype k = s.keys.size() - 1; k >= 0 && held < 0; --k)
                            held = it.value() == s.keys[k].note ? k : -1;
                        QVERIFY2(held >= 0, qPrintable(QStringLiteral("after kill %1, section %2 holds \"%3\", "
                                                                       "neither its written note nor one typed")
                                                           .arg(kills)
                                                           .arg(id)
                                                           .arg(shown(it.value()))));
                    }
                    keys += int(s.keys.size());
                    qsizetype required = -1;
                    for (qsizetype k = 0; k < s.keys.size(); ++k) {
                        if (s.keys[k].ms <= oldEnough)
                            required = k;
                    }
                    keysOldEnough += int(required + 1);
                    // Typed since the key the file holds: what the kill took.
                    const qint64 lost = held + 1 < s.keys.size() ? killedAt[c] - s.keys[held + 1].ms : 0;
                    QVERIFY2(held >= required,
                             qPrintable(QStringLiteral("after kill %1, section %2 lacks the keys typed %3 ms before the "
                                                       "kill and later")
                                            .arg(kills)
                                            .arg(id)
                                            .arg(lost)));
                    mostLost = qMax(mostLost, lost);
                    // What the file holds is where the next run of this copy goes on from.
                    if (held >= 0)
                        s.written = s.keys[held].note;
                    s.typing.reset();
                    s.keys.clear();
                }
            }
        }
        QVERIFY2(keysOldEnough > 100, qPrintable(QString::number(keysOldEnough)));
        qInfo("%d kills while typing steadily, a key every 60 ms: %d keys typed since their section's last movement, of "
              "which %d more than %lld ms before their kill, all of them in the file; the most typing lost: the last "
              "%lld ms",
              kills, keys, keysOldEnough, qlonglong(NoteBinding::kWriteDelayMs + kSteadyMarginMs), qlonglong(mostLost));
    }
};

VELATHRA_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
