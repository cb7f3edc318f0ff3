// An export of the page or a save of the Feast writings that fails for want of room: the file
// that was there before is left exactly as it was, no partial or empty file is left behind, and
// the reader is told why in a box titled "Velathra".
//
// The program runs in a process of its own (crash_driver) under a file-size limit, or with its
// files in a small tmpfs that is full from the start or fills up halfway through the write.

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
        QTest::addColumn<QString>("fault");  // "limit", "full", "fills" or "" (a write that succeeds)
        QTest::addColumn<bool>("earlier");   // a file of that name is there before
        QTest::addColumn<QString>("reason"); // the system's word for the fault, in the message
        const QString noSpace = QStringLiteral("No space left on device");
        const struct {
            const char* fault;
            const char* label;
            QString reason;
        } faults[] = {
            {"limit", "file-size limit", QStringLiteral("File too large")},
            // A tmpfs with no room left at all, and one with 16 KB, less than the writing needs.
            {"full", "full disk", noSpace},
            {"fills", "disk that fills halfway", noSpace},
        };
        for (const char* what : {"export", "feast"}) {
            for (const auto& f : faults) {
                for (bool earlier : {true, false})
                    QTest::addRow("%s, %s, %s", what, f.label, earlier ? "over an earlier file" : "new file")
                        << QString::fromLatin1(what) << QString::fromLatin1(f.fault) << earlier << f.reason;
            }
            // The same writes with room enough replace the earlier file, so the cases above test
            // writes that were really made.
            QTest::addRow("%s, room enough", what) << QString::fromLatin1(what) << QString() << true << QString();
        }
    }
    void failedWriteKeepsTheEarlierFile()
    {
        QFETCH(QString, what);
        QFETCH(QString, fault);
        QFETCH(bool, earlier);
        QFETCH(QString, reason);
        const QString work = TestEnvironment::instance().workDir();
        copySampleBook(work + QStringLiteral("/korvin.mdb"));

        QString folder = TestEnvironment::instance().root() + QStringLiteral("/saved");
        const bool onSmallDisk = fault == QLatin1String("full") || fault == QLatin1String("fills");
        if (onSmallDisk) {
            folder = smallDisk();
            QDir().mkpath(folder);
            if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16384,mode=0755") != 0)
                QSKIP("no tmpfs can be mounted here; the file-size limit stands for a full disk");
            m_mounted = true;
        }
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString target = folder + QStringLiteral("/writings.txt");
        if (earlier)
            writeFile(target, kEarlier);
        if (fault == QLatin1String("full")) {
            // Whatever room is left is taken by another file.
            QFile filler(folder + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            QFile probe(folder + QStringLiteral("/probe"));
            QVERIFY(probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            QCOMPARE(probe.write("x", 1), qint64(-1));
            probe.close();
            probe.remove();
        }
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

        DriverProcess program;
        QCOMPARE(program.start(work, fault == QLatin1String("limit") ? fileSizeLimit : std::function<void()>()),
                 QByteArray("ok ready"));
        QCOMPARE(program.command("interval 600000"), QByteArray("ok"));
        // Tens of kilobytes, far more than the disk that fills can take. On the full disk a few
        // kilobytes, which a buffered writer would hold in memory until it is closed.
        const QString bulk = QStringLiteral("Long text \u00e9\u00e8 ")
                             + QString(fault == QLatin1String("full") ? 3000 : 40000, QLatin1Char('x'));
        if (what == QLatin1String("export")) {
            QCOMPARE(program.command("set", bulk), QByteArray("ok"));
            QCOMPARE(program.command("export", target), QByteArray("ok"));
        } else {
            QCOMPARE(program.command(QByteArray("save ") + target.toUtf8().toBase64() + ' ' + bulk.toUtf8().toBase64()),
                     QByteArray("ok"));
        }
        QList<DriverMessage> told = program.messages();
        // The question about the earlier file comes first.
        if (earlier) {
            QVERIFY(!told.isEmpty());
            QCOMPARE(told.takeFirst().text, QStringLiteral("File Exists. Overwrite it?"));
        }

        const QStringList filesAfter = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (fault.isEmpty()) {
            const QByteArray content = fileBytes(target);
            QVERIFY(content.size() > 40000);
            QVERIFY(content.contains(QByteArray(1000, 'x')));
            QCOMPARE(filesAfter, filesBefore);
            // The export says nothing; the Feast save says where the file is.
            QCOMPARE(told.size(), what == QLatin1String("export") ? 0 : 1);
            if (!told.isEmpty())
                QVERIFY2(told[0].text.startsWith(QStringLiteral("Done.")), qPrintable(told[0].text));
            const auto end = program.quit();
            QVERIFY2(end, "the program did not end cleanly");
            return;
        }
        QCOMPARE(filesAfter, filesBefore);
        if (earlier)
            QCOMPARE(fileBytes(target), kEarlier);
        else
            QVERIFY(!QFileInfo::exists(target));
        // The reader is told, in one box, which file and why.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Velathra"));
        QVERIFY2(told[0].text.startsWith(QStringLiteral("The file could not be saved: ") + target),
                 qPrintable(told[0].text));
        QVERIFY2(told[0].text.contains(reason), qPrintable(told[0].text));
        const auto end = program.quit();
        QVERIFY2(end, "the program did not end cleanly");
    }
};

VELATHRA_TEST_MAIN(TestSaveFile)
#include "tst_save_file.moc"
