// An export of the page or a save of the Feast writings that fails halfway, for want of room:
// the file that was there before is left exactly as it was, and no partial file is left behind.
//
// The program runs in a process of its own (crash_driver) under a file-size limit, or with its
// files in a small tmpfs that fills up.

#include "crash/driver_client.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace testing;

namespace {

// In the child: no file may grow past 4 KB; the kernel's signal for the attempt is ignored, so
// the write fails as on a full disk.
void fileSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

const QByteArray kEarlier = "The earlier file, which must survive.\r\n";

}  // namespace

class TestSaveFile : public QObject {
    Q_OBJECT

    bool m_mounted = false;
    QString smallDisk() const { return TestEnvironment::instance().root() + QStringLiteral("/small-disk"); }

private slots:
    void cleanup()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(smallDisk()).constData(), MNT_DETACH);
        m_mounted = false;
    }

    void failedWriteKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("what");   // "export" (File > Export) or "feast" (the saved writings)
        QTest::addColumn<QString>("fault");  // "limit", "full" or "" (a write that succeeds)
        QTest::addColumn<bool>("earlier");   // a file of that name is there before
        QTest::newRow("export, file-size limit, over an earlier file")
            << QStringLiteral("export") << QStringLiteral("limit") << true;
        QTest::newRow("export, file-size limit, new file")
            << QStringLiteral("export") << QStringLiteral("limit") << false;
        QTest::newRow("export, full disk, over an earlier file")
            << QStringLiteral("export") << QStringLiteral("full") << true;
        QTest::newRow("feast, file-size limit, over an earlier file")
            << QStringLiteral("feast") << QStringLiteral("limit") << true;
        QTest::newRow("feast, full disk, over an earlier file")
            << QStringLiteral("feast") << QStringLiteral("full") << true;
        QTest::newRow("feast, full disk, new file")
            << QStringLiteral("feast") << QStringLiteral("full") << false;
        // The same writes with room enough replace the earlier file, so the cases above test
        // writes that were really made.
        QTest::newRow("export, room enough") << QStringLiteral("export") << QString() << true;
        QTest::newRow("feast, room enough") << QStringLiteral("feast") << QString() << true;
    }
    void failedWriteKeepsTheEarlierFile()
    {
        QFETCH(QString, what);
        QFETCH(QString, fault);
        QFETCH(bool, earlier);
        const QString work = TestEnvironment::instance().workDir();
        copySampleBook(work + QStringLiteral("/korvin.mdb"));

        QString folder = TestEnvironment::instance().root() + QStringLiteral("/saved");
        if (fault == QLatin1String("full")) {
            folder = smallDisk();
            QDir().mkpath(folder);
            if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16384,mode=0755") != 0)
                QSKIP("no tmpfs can be mounted here; the file-size limit stands for a full disk");
            m_mounted = true;
        }
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString target = folder + QStringLiteral("/writings.txt");
        if (earlier) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kEarlier);
        }
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

        DriverProcess program;
        QCOMPARE(program.start(work, fault == QLatin1String("limit") ? fileSizeLimit : std::function<void()>()),
                 QByteArray("ok ready"));
        QCOMPARE(program.command("interval 600000"), QByteArray("ok"));
        // Far more than fits: tens of kilobytes.
        const QString bulk = QStringLiteral("Long text \u00e9\u00e8 ") + QString(40000, QLatin1Char('x'));
        bool written = false;
        if (what == QLatin1String("export")) {
            QCOMPARE(program.command("set", bulk), QByteArray("ok"));
            QCOMPARE(program.command("export", target), QByteArray("ok"));
            written = fileBytes(target) != (earlier ? kEarlier : QByteArray());
            // The only box is the question about the earlier file: a failed export ends the
            // command without a word, as a cancelled one does.
            const QList<DriverMessage> told = program.messages();
            QCOMPARE(told.size(), earlier ? 1 : 0);
            if (earlier)
                QCOMPARE(told[0].text, QStringLiteral("File Exists. Overwrite it?"));
        } else {
            const QByteArray answer =
                program.command(QByteArray("save ") + target.toUtf8().toBase64() + ' ' + bulk.toUtf8().toBase64());
            QVERIFY2(answer.startsWith("ok "), answer.constData());
            written = answer.startsWith("ok 1");
            if (!written)
                QVERIFY(!QByteArray::fromBase64(answer.mid(5)).isEmpty());  // the reason is given
        }

        const QStringList filesAfter = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (fault.isEmpty()) {
            QVERIFY(written);
            const QByteArray content = fileBytes(target);
            QVERIFY(content.size() > 40000);
            QVERIFY(content.contains(QByteArray(1000, 'x')));
            QCOMPARE(filesAfter, filesBefore);
            const auto end = program.quit();
            QVERIFY2(end, "the program did not end cleanly");
            QCOMPARE(end->size(), what == QLatin1String("export") ? 1 : 0);
            return;
        }
        QVERIFY(!written);
        QCOMPARE(filesAfter, filesBefore);
        if (earlier)
            QCOMPARE(fileBytes(target), kEarlier);
        else
            QVERIFY(!QFileInfo::exists(target));
    }
};

VELATHRA_TEST_MAIN(TestSaveFile)
#include "tst_save_file.moc"
