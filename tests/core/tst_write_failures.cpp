// Note writes the file refuses: a full disk, a read-only file, a file another program holds
// locked. Each time the reader is told in a box titled "Velathra", the typed note stays in the
// pane, and the book file is still intact.
//
// The program runs in a process of its own (crash_driver) so that a file-size limit or a
// dropped capability concerns it alone, and the lock is held by the sqlite3 shell, a program of
// its own too.

#include "crash/driver_client.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>

using namespace testing;

namespace {

// A small file system of its own, holding nothing but the book, where the book is put for the
// full-disk case.
QString smallDiskPath()
{
    return TestEnvironment::instance().root() + QStringLiteral("/small-disk");
}

// In the child: no file of the program may grow past 2 KB. (The book is larger already; its
// journal is the first file that cannot be written.) The signal the kernel sends on the attempt
// is ignored, so the program sees the write fail.
void fileSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// In the child: the same limit with the signal as a program finds it, which ends a program that
// does not ignore it itself.
void fileSizeLimitAndItsSignal()
{
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// In the child: root writes to any file whatever its permissions; without CAP_DAC_OVERRIDE in
// the bounding set the program it becomes has not that power, and a read-only file is read-only
// to it as to any other reader.
void withoutPermissionOverride()
{
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
}

}  // namespace

class TestWriteFailures : public QObject {
    Q_OBJECT

    QProcess m_lockHolder;
    QString m_folder;  // where the book is for this case
    bool m_mounted = false;

    QString bookPath() const { return m_folder + QStringLiteral("/korvin.mdb"); }

    // A tmpfs the size of the book and room bytes more; false where mounting is not allowed.
    bool mountSmallDisk(qint64 room)
    {
        QDir().mkpath(smallDiskPath());
        const qint64 size = QFileInfo(QString::fromLocal8Bit(qgetenv("VELATHRA_SAMPLE_BOOK"))).size();
        const QByteArray options = "size=" + QByteArray::number(size + room) + ",mode=0755";
        if (size <= 0 || ::mount("tmpfs", QFile::encodeName(smallDiskPath()).constData(), "tmpfs", 0,
                                 options.constData()) != 0)
            return false;
        m_mounted = true;
        return true;
    }

    // The sqlite3 shell begins a write transaction on the book and keeps it open.
    bool holdLock()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            return false;
        m_lockHolder.setProcessChannelMode(QProcess::MergedChannels);
        m_lockHolder.start(shell, {bookPath()});
        if (!m_lockHolder.waitForStarted(5000))
            return false;
        m_lockHolder.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
        QByteArray out;
        while (!out.contains("held") && m_lockHolder.waitForReadyRead(5000))
            out += m_lockHolder.readAll();
        return out.contains("held");
    }
    void releaseLock()
    {
        if (m_lockHolder.state() == QProcess::NotRunning)
            return;
        m_lockHolder.write("ROLLBACK;\n.quit\n");
        m_lockHolder.closeWriteChannel();
        if (!m_lockHolder.waitForFinished(5000))
            m_lockHolder.kill();
        m_lockHolder.waitForFinished(5000);
    }

private slots:
    void cleanup()
    {
        releaseLock();
        QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::WriteOwner);
        if (m_mounted)
            ::umount2(QFile::encodeName(smallDiskPath()).constData(), MNT_DETACH);
        m_mounted = false;
    }

    void refusedNoteWrite_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");  // part of the engine's description in the message
        QTest::addColumn<QString>("typed");
        const QString words = QStringLiteral("Words worth keeping");
        // Room for the journal of a short note but not for the pages of a long one: the file
        // grows halfway and must be rolled back.
        const QString longNote = QStringLiteral("Long note: ") + QString(60000, QLatin1Char('w'));
        const QString full = QStringLiteral("database or disk is full");
        QTest::newRow("disk full") << QStringLiteral("full") << full << words;
        QTest::newRow("disk full while the book grows") << QStringLiteral("full+32K") << full << longNote;
        QTest::newRow("file-size limit") << QStringLiteral("limit") << QStringLiteral("disk I/O error") << words;
        // A long note pasted under the limit, the program left to deal with the kernel's signal.
        QTest::newRow("file-size limit and its signal")
            << QStringLiteral("limit+signal") << QStringLiteral("disk I/O error")
            << QStringLiteral("Pasted: ") + QString(150000, QLatin1Char('p'));
        QTest::newRow("read-only file") << QStringLiteral("read-only") << QStringLiteral("readonly") << words;
        QTest::newRow("locked by another program") << QStringLiteral("lock") << QStringLiteral("locked") << words;
    }
    void refusedNoteWrite()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QFETCH(QString, typed);
        m_folder = TestEnvironment::instance().workDir();
        if (cause.startsWith(QLatin1String("full"))) {
            if (!mountSmallDisk(cause == QLatin1String("full") ? 0 : 32768))
                QSKIP("no tmpfs can be mounted here; the file-size limit stands for a full disk");
            m_folder = smallDiskPath();
        }
        QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::WriteOwner);
        copySampleBook(bookPath());
        QVERIFY(!storedNotes(bookPath()).value(1));
        const QByteArray before = fileBytes(bookPath());

        std::function<void()> childSetup;
        if (cause == QLatin1String("limit")) {
            childSetup = fileSizeLimit;
        } else if (cause == QLatin1String("limit+signal")) {
            childSetup = fileSizeLimitAndItsSignal;
        } else if (cause == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            childSetup = withoutPermissionOverride;
        } else if (cause == QLatin1String("lock")) {
            QVERIFY2(holdLock(), "the sqlite3 shell could not take the lock");
        }

        DriverProcess program;
        // The book opens for reading whatever keeps it from being written.
        QCOMPARE(program.start(m_folder, childSetup), QByteArray("ok ready"));
        if (cause == QLatin1String("read-only")) {
            if (program.command("canwrite", bookPath()) != "ok 0")
                QSKIP("the permission override of root cannot be given up here");
        }
        QCOMPARE(program.command("interval 300"), QByteArray("ok"));

        // The timed write after the typing fails and is told.
        // (A long note is pasted rather than typed key by key.)
        QCOMPARE(program.command(typed.size() > 100 ? "set" : "keys", typed), QByteArray("ok"));
        QCOMPARE(program.command("wait"), QByteArray("ok"));
        QList<DriverMessage> told = program.messages();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Velathra"));
        QVERIFY2(told[0].text.startsWith(QStringLiteral("Your note could not be saved.")), qPrintable(told[0].text));
        QVERIFY2(told[0].text.contains(reason), qPrintable(told[0].text));
        DriverState s = program.state();
        QCOMPARE(s.pane, typed);
        QVERIFY(s.dirty);

        // Typing on, the next timed write fails too, without another box.
        QCOMPARE(program.command("keys", QStringLiteral(", and more")), QByteArray("ok"));
        QCOMPARE(program.command("wait"), QByteArray("ok"));
        const QString whole = typed + QStringLiteral(", and more");
        s = program.state();
        QCOMPARE(s.messages, 1);
        QCOMPARE(s.pane, whole);

        // A movement tells again; the page moves on, the note stays in the pane.
        QCOMPARE(program.command("next"), QByteArray("ok"));
        s = program.state();
        QCOMPARE(s.messages, 2);
        QCOMPARE(s.id, 2);
        QCOMPARE(s.pane, whole);
        QVERIFY(s.dirty);

        if (cause == QLatin1String("lock")) {
            // Once the other program lets go, the next movement writes the note where it belongs.
            releaseLock();
            QCOMPARE(program.command("next"), QByteArray("ok"));
            s = program.state();
            QCOMPARE(s.messages, 2);
            QVERIFY(!s.dirty);
            QCOMPARE(storedNotes(bookPath()).value(1), std::optional<QByteArray>(whole.toUtf8()));
            const auto end = program.quit();
            QVERIFY2(end, "the program did not end cleanly");
            QCOMPARE(end->size(), 2);
        } else {
            // The end of the program tells once more, and the program still ends cleanly.
            const auto end = program.quit();
            QVERIFY2(end, "the program did not end cleanly");
            QCOMPARE(end->size(), 3);
            QCOMPARE(end->last().title, QStringLiteral("Velathra"));
            QVERIFY2(end->last().text.contains(reason), qPrintable(end->last().text));
            // Nothing reached the file.
            QCOMPARE(fileBytes(bookPath()), before);
        }
        QVERIFY(!QFile::exists(bookPath() + QStringLiteral("-journal")));
        QCOMPARE(integrityCheck(bookPath()), QStringLiteral("ok"));
    }
};

VELATHRA_TEST_MAIN(TestWriteFailures)
#include "tst_write_failures.moc"
