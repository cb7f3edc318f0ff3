// The program killed (SIGKILL) while it imports the notes of another book: whenever the kill
// comes, the book is intact and holds its notes as they were before the import or as the whole
// import leaves them, never a part of it; and the other book is untouched. An import that the
// disk refuses (full, or a file-size limit) is told with the reason and changes nothing.
//
// The program is crash_driver (the real reading window, offscreen), in a process of its own so
// that a kill or a limit concerns it alone, told to import through File > Import Notes; the kills
// are spread over the time one import takes.

#include "crash/driver_client.h"
#include "test_support.h"

#include "core/commands/note_import.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <random>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace testing;

namespace {

constexpr int kSections = 3000;
constexpr int kKills = 30;
constexpr unsigned kSeed = 20270102;

QList<FixtureRow> bookRows(const QString& whose, int sections = kSections)
{
    QList<FixtureRow> rows = simpleRows(sections);
    const QString filler(600, QLatin1Char('n'));
    for (int i = 0; i < rows.size(); ++i)
        rows[i].note = QStringLiteral("%1 note of section %2\r\n").arg(whose).arg(i + 1) + filler;
    return rows;
}

// In the child: no file of the program may grow past 2 KB, and the signal the kernel sends on the
// attempt is ignored, so the program sees the write fail.
void fileSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

class TestImportFailures : public QObject {
    Q_OBJECT

    QString m_disk;  // a small file system mounted for the case, or empty

private slots:
    void cleanup()
    {
        if (!m_disk.isEmpty())
            ::umount2(QFile::encodeName(m_disk).constData(), MNT_DETACH);
        m_disk.clear();
    }

    void refusedWriteChangesNothing_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << true << QStringLiteral("the disk is full");
        QTest::newRow("file-size limit") << false << QStringLiteral("disk I/O error");
    }
    void refusedWriteChangesNothing()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, reason);
        const QString work = TestEnvironment::instance().workDir();
        const QString made = work + QStringLiteral("/made.mdb");
        const QString other = work + QStringLiteral("/desktop.mdb");
        makeFixtureBook(made, bookRows(QStringLiteral("Laptop"), 300));
        makeFixtureBook(other, bookRows(QStringLiteral("Desktop"), 300));
        QString folder = work + QStringLiteral("/limited");
        QDir().mkpath(folder);
        if (fullDisk) {
            // A file system just large enough for the book: its journal finds no room.
            const QByteArray options = "size=" + QByteArray::number(QFileInfo(made).size()) + ",mode=0755";
            if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
                QSKIP("no tmpfs can be mounted here; the file-size limit stands for a full disk");
            m_disk = folder;
        }
        const QString book = folder + QStringLiteral("/korvin.mdb");
        QFile::remove(book);
        QVERIFY(QFile::copy(made, book));
        const QByteArray before = fileBytes(book);

        DriverProcess driver;
        QCOMPARE(driver.start(folder, fullDisk ? std::function<void()>() : fileSizeLimit), QByteArray("ok ready"));
        QCOMPARE(driver.command("import", other), QByteArray("ok"));
        const QList<DriverMessage> told = driver.messages();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Velathra"));
        for (const QString& part : {QStringLiteral("were not imported"), reason,
                                    QStringLiteral("Nothing in the book has been changed.")})
            QVERIFY2(told[0].text.contains(part), qPrintable(told[0].text));
        driver.process().kill();
        driver.process().waitForFinished(10000);
        QCOMPARE(integrityCheck(book), QStringLiteral("ok"));
        QCOMPARE(fileBytes(book), before);
    }

    void killedDuringAnImportLeavesTheBookBeforeOrAfter()
    {
        const QString work = TestEnvironment::instance().workDir();
        const QString book = work + QStringLiteral("/korvin.mdb");
        const QString pristine = work + QStringLiteral("/pristine.mdb");
        const QString whole = work + QStringLiteral("/whole.mdb");
        const QString other = work + QStringLiteral("/desktop.mdb");
        makeFixtureBook(pristine, bookRows(QStringLiteral("Laptop")));
        makeFixtureBook(other, bookRows(QStringLiteral("Desktop")));
        const QByteArray otherBytes = fileBytes(other);

        // What the book holds before, and after a whole import: every note joined.
        const QMap<int, std::optional<QByteArray>> before = storedNotes(pristine);
        QVERIFY(QFile::copy(pristine, whole));
        const core::commands::NoteImport expected = core::commands::importNotes(whole, other);
        QVERIFY2(expected.ok, qPrintable(expected.error));
        QCOMPARE(expected.joined, kSections);
        const QMap<int, std::optional<QByteArray>> after = storedNotes(whole);
        QVERIFY(after != before);

        const auto restore = [&] {
            for (const QString& f : {book, book + QStringLiteral("-journal")})
                QFile::remove(f);
            return QFile::copy(pristine, book);
        };

        // One import to its end, for how long it takes in the program.
        qint64 importMs = 0;
        {
            QVERIFY(restore());
            DriverProcess driver;
            QCOMPARE(driver.start(work), QByteArray("ok ready"));
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(driver.command("import", other), QByteArray("ok"));
            importMs = clock.elapsed();
            QCOMPARE(storedNotes(book), after);
        }

        std::mt19937 rng(kSeed);
        int killedBefore = 0;
        int killedAfter = 0;
        int killedInTransaction = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QVERIFY(restore());
            DriverProcess driver;
            QCOMPARE(driver.start(work), QByteArray("ok ready"));
            // Spread over the import and as long again after it, for a machine slower now than
            // when the import was timed.
            const qint64 delayMs = 2 * importMs * kill / kKills + qint64(rng() % 5);
            driver.process().write("import " + other.toUtf8().toBase64() + '\n');
            driver.process().waitForBytesWritten(5000);
            QThread::msleep(ulong(delayMs));
            driver.process().kill();
            QVERIFY(driver.process().waitForFinished(10000));
            // A journal left behind: the kill came inside the import's transaction.
            if (QFile::exists(book + QStringLiteral("-journal")))
                ++killedInTransaction;

            const QString integrity = integrityCheck(book);
            QVERIFY2(integrity == QLatin1String("ok"), qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(integrity)));
            const QMap<int, std::optional<QByteArray>> stored = storedNotes(book);
            if (stored == before)
                ++killedBefore;
            else if (stored == after)
                ++killedAfter;
            else
                QFAIL(qPrintable(QStringLiteral("kill %1 after %2 ms left a part of the import").arg(kill).arg(delayMs)));
            QCOMPARE(fileBytes(other), otherBytes);
        }
        qInfo("an import took %lld ms; killed before it was written %d times (%d inside its transaction), after %d",
              importMs, killedBefore, killedInTransaction, killedAfter);
        // The first kill comes before the program has read the command.
        QVERIFY(killedBefore > 0);
    }
};

VELATHRA_TEST_MAIN(TestImportFailures)
#include "tst_import_failures.moc"
