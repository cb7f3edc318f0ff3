// The program killed at random moments while notes are typed and pages move: after every kill
// the book file is intact and holds every note whose write had returned, byte for byte.
//
// The killed program is crash_driver (the real reading window, offscreen), which logs each note
// before typing it ("P") and again once its write has returned ("D"), durably, so the log tells
// what the file must hold whenever the kill came.

#include "crash/driver_client.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <optional>
#include <random>

using namespace testing;

namespace {

constexpr int kRuns = 100;
constexpr unsigned kSeed = 20240611;
// The note timer of the killed program is shortened so that timed writes happen within a run.
constexpr int kWriteDelayMs = 20;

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
};

VELATHRA_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
